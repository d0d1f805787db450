/*
 * Lays out by calling the controller's handler, if one is set.
 */
#include "kit/ui/ContainerView.h"

namespace kit::ui {

void ContainerView::layoutSubviews()
{
    if (m_layout)
        m_layout();
}

} // namespace kit::ui
