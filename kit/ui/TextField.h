#pragma once

#include "kit/ui/Font.h"
#include "kit/ui/View.h"

#include <string>

class QLineEdit;

namespace kit::ui {

// A one-line text entry with a placeholder, plain or secure (hidden) entry.
class TextField : public View {
    Q_OBJECT
public:
    explicit TextField(Rect frame = {});

    std::string text() const;
    void setText(const std::string& text);

    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);

    void setFont(const Font& font);
    void becomeFirstResponder();

    // The Qt editor inside, for containers that arrange keyboard focus.
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    // The user pressed Enter in the field.
    void returnPressed();

protected:
    void layoutSubviews() override;

private:
    QLineEdit* m_edit;
};

} // namespace kit::ui
