#pragma once

#include <memory>

struct Pix;

namespace ocrd {

// A decoded picture, in the pixels it was received with (no orientation
// applied), as 1, 8 or 32 bits per pixel without colormap or alpha.
class Picture {
public:
    // Takes ownership of the leptonica image.
    explicit Picture(Pix* pix);

    int width() const;
    int height() const;
    Pix* pix() const { return m_pix.get(); }

private:
    struct Destroy {
        void operator()(Pix* pix) const;
    };
    std::unique_ptr<Pix, Destroy> m_pix;
};

} // namespace ocrd
