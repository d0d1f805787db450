#pragma once

#include <QFileDialog>

#include <functional>

namespace kit::ui {

// The photo library's file chooser, embedded in the picker's view. An
// accepted file goes to the check first; when the check refuses it, the
// chooser stays open.
class ImagePickerFileDialog : public QFileDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const QString& path)>;

    ImagePickerFileDialog(QWidget* parent, Check check);

    // Selects the file and accepts it, as a double click would.
    void chooseFile(const QString& path);

public slots:
    void accept() override;

private:
    Check m_check;
};

} // namespace kit::ui
