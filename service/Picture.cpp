/*
 * Wraps a leptonica image so that its lifetime follows the Picture; a custom deleter frees it
 * through pixDestroy.
 */
#include "service/Picture.h"

#include <leptonica/allheaders.h>

namespace ocrd {

Picture::Picture(Pix* pix)
    : m_pix(pix)
{
}

int Picture::width() const
{
    return pixGetWidth(m_pix.get());
}

int Picture::height() const
{
    return pixGetHeight(m_pix.get());
}

void Picture::Destroy::operator()(Pix* pix) const
{
    pixDestroy(&pix);
}

} // namespace ocrd
