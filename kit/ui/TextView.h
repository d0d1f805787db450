#pragma once

#include "kit/ui/Font.h"
#include "kit/ui/View.h"

#include <string>

class QPlainTextEdit;

namespace kit::ui {

// Scrollable, selectable and (unless turned off) editable plain text.
class TextView : public View {
    Q_OBJECT
public:
    explicit TextView(Rect frame = {});

    std::string text() const;
    void setText(const std::string& text);

    Font font() const { return m_font; }
    void setFont(const Font& font);

    bool isEditable() const;
    void setEditable(bool editable);

    // The Qt editor inside.
    QPlainTextEdit* textEdit() const { return m_edit; }

protected:
    void layoutSubviews() override;

private:
    QPlainTextEdit* m_edit;
    Font m_font = Font::systemFontOfSize(12);
};

} // namespace kit::ui
