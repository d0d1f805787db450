/*
 * Builds the record's detail text once when the view loads and shows it in a 15-point system-font
 * text view that starts at the root view's frame and keeps following its size.
 */
#include "archive/KWWordsDetailViewController.h"

#include "archive/FollowSuperviewSize.h"
#include "archive/WordsText.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextView.h"

void KWWordsDetailViewController::viewDidLoad()
{
    kit::ui::ViewController::viewDidLoad();

    std::string text = words_text::detailText(m_ocrModel.get());

    m_textView = new kit::ui::TextView(view()->frame());
    m_textView->setFont(kit::ui::Font::systemFontOfSize(15));
    m_textView->setText(text);
    view()->addSubview(m_textView);
    FollowSuperviewSize::install(m_textView, view());
}
