#pragma once

#include "kit/ui/View.h"

#include <functional>

namespace kit::ui {

// The view of a container controller: hands each change of size to its
// controller, which places the bars and the child's view.
class ContainerView : public View {
    Q_OBJECT
public:
    using View::View;

    // The controller clears it when it goes before its view does.
    void setLayoutHandler(std::function<void()> handler) { m_layout = std::move(handler); }

protected:
    void layoutSubviews() override;

private:
    std::function<void()> m_layout;
};

} // namespace kit::ui
