/*
 * Reuses Qt's widget-based file dialog as an embedded page that only opens existing files, and
 * routes each accepted single file through the check before the dialog closes.
 */
#include "kit/ui/ImagePickerFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

namespace kit::ui {

ImagePickerFileDialog::ImagePickerFileDialog(QWidget* parent, Check check)
    : QFileDialog(parent)
    , m_check(std::move(check))
{
    // Turning the dialog into a plain widget lets it sit inside the picker's layout instead of
    // opening its own window.
    setWindowFlags(Qt::Widget);
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({tr("Pictures (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"), tr("All files (*)")});
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    setDirectory(QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    setSizeGripEnabled(false);
    // A phone-sized window has no room for the list of places beside the files.
    if (auto* places = findChild<QWidget*>(QStringLiteral("sidebar")))
        places->hide();
    // Nor for size, type and date columns: names only, the full width each.
    setViewMode(QFileDialog::Detail);
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Columns 1 to 3 are hidden, leaving only column 0, the name.
        for (int column = 1; column < 4; ++column)
            details->setColumnHidden(column, true);
        details->header()->setStretchLastSection(true);
    }
}

void ImagePickerFileDialog::chooseFile(const QString& path)
{
    QFileInfo info(path);
    // Moving to the file's folder first makes the selection apply within the folder being shown.
    setDirectory(info.absolutePath());
    selectFile(info.absoluteFilePath());
    accept();
}

void ImagePickerFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // Only a single regular file is checked; a folder or an empty selection goes on to
    // QFileDialog::accept. Without a check, every file is accepted. A refused file returns here,
    // so the dialog neither closes nor emits accepted.
    if (files.size() == 1 && QFileInfo(files.front()).isFile() && m_check && !m_check(files.front()))
        return;
    QFileDialog::accept();
}

} // namespace kit::ui
