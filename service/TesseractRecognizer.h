#pragma once

#include "service/TextRecognizer.h"

#include <memory>
#include <string>
#include <variant>

namespace tesseract {
class TessBaseAPI;
}

namespace ocrd {

// Tesseract with its models loaded once, at creation. Runs on a single
// thread: the engine's own OpenMP parallelism is switched off for the calling
// thread, so that engines on several threads share the cores without
// oversubscribing them.
class TesseractRecognizer final : public TextRecognizer {
public:
    struct Options {
        std::string languages = "chi_sim+eng";
        std::string dataPath;       // empty: the engine's default tessdata folder
        // Tesseract's page segmentation mode. 4, a single column of text of
        // varying sizes, reads CJK lines far better than 3, the automatic
        // layout analysis, which takes the even gaps between CJK glyphs for
        // column gaps; pages in several columns are then read across.
        int pageSegmentation = 4;
    };

    static std::variant<std::unique_ptr<TesseractRecognizer>, kit::Error> create(const Options& options);
    ~TesseractRecognizer() override;

    Recognition recognize(const Picture& picture) override;

private:
    explicit TesseractRecognizer(std::unique_ptr<tesseract::TessBaseAPI> api);
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace ocrd
