#pragma once

#include "archive/KWOCRRecognitionModel.h"
#include "kit/ui/ViewController.h"

#include <memory>

namespace kit::ui {
class TextView;
}

// Shows every line of one record as a single editable text. The text is
// built once, when the view loads; edits stay in the text view and change
// neither the record nor its result file.
class KWWordsDetailViewController : public kit::ui::ViewController {
public:
    const std::shared_ptr<KWOCRRecognitionModel>& ocrModel() const { return m_ocrModel; }
    // Set before the view loads; a later record does not reach a loaded view.
    void setOcrModel(std::shared_ptr<KWOCRRecognitionModel> ocrModel) { m_ocrModel = std::move(ocrModel); }

    void viewDidLoad() override;

    // The text view, once the view has loaded.
    kit::ui::TextView* textView() const { return m_textView; }

private:
    std::shared_ptr<KWOCRRecognitionModel> m_ocrModel;
    kit::ui::TextView* m_textView = nullptr; // owned by the root view
};
