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
        int pageSegmentation = 3;   // Tesseract's page segmentation mode
    };

    static std::variant<std::unique_ptr<TesseractRecognizer>, kit::Error> create(const Options& options);
    ~TesseractRecognizer() override;

    Recognition recognize(const Picture& picture) override;

private:
    explicit TesseractRecognizer(std::unique_ptr<tesseract::TessBaseAPI> api);
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace ocrd
