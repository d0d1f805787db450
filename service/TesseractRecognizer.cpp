/*
 * Wraps one Tesseract engine. create loads the models, checks the segmentation mode and tunes the
 * CJK layout, then hands the engine to a private constructor. recognize sets the image, runs the
 * engine and walks the result line by line into normalized text with boxes. It then clears the
 * engine, after a failure too, so no image or result carries into the next call. The destructor
 * ends the engine.
 */
#include "service/TesseractRecognizer.h"

#include "service/LineText.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace ocrd {
namespace {

kit::Error engineError(std::string description)
{
    return kit::Error {"ocrd.engine", 1, std::move(description)};
}

// Tests each "+"-separated part for the prefix chi_, jpn or kor: "chi_sim+eng" is true at its
// first part, and "eng" alone is false. An empty string, or a trailing "+", yields an empty part
// that matches nothing.
bool includesCJK(const std::string& languages)
{
    size_t start = 0;
    while (start <= languages.size()) {
        size_t end = languages.find('+', start);
        std::string language = languages.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (language.rfind("chi_", 0) == 0 || language.rfind("jpn", 0) == 0 || language.rfind("kor", 0) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

std::variant<std::unique_ptr<TesseractRecognizer>, kit::Error> TesseractRecognizer::create(const Options& options)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // The engine's progress and resolution notes would go to standard error;
    // the service logs its own lines.
    api->SetVariable("debug_file", "/dev/null");
    const char* dataPath = options.dataPath.empty() ? nullptr : options.dataPath.c_str();
    if (api->Init(dataPath, options.languages.c_str(), tesseract::OEM_DEFAULT) != 0)
        return engineError("the recognition models for \"" + options.languages + "\" cannot be loaded");
    if (options.pageSegmentation < 0 || options.pageSegmentation >= tesseract::PSM_COUNT)
        return engineError("page segmentation mode " + std::to_string(options.pageSegmentation) + " does not exist");
    api->SetPageSegMode(static_cast<tesseract::PageSegMode>(options.pageSegmentation));
    // Without it the page layout analysis breaks large CJK glyphs into
    // pieces and drops some as noise.
    if (includesCJK(options.languages))
        api->SetVariable("textord_use_cjk_fp_model", "1");
    // Uses new rather than make_unique, because the constructor is private.
    return std::unique_ptr<TesseractRecognizer>(new TesseractRecognizer(std::move(api)));
}

TesseractRecognizer::TesseractRecognizer(std::unique_ptr<tesseract::TessBaseAPI> api)
    : m_api(std::move(api))
{
}

TesseractRecognizer::~TesseractRecognizer()
{
    m_api->End();
}

Recognition TesseractRecognizer::recognize(const Picture& picture)
{
    // Set at the start of every call, so it holds on whichever thread the call runs.
    omp_set_max_active_levels(0);
    m_api->SetImage(picture.pix());
    if (m_api->Recognize(nullptr) != 0) {
        m_api->Clear();
        return engineError("the engine could not recognise the picture");
    }
    std::vector<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (it) {
        const auto level = tesseract::RIL_TEXTLINE;
        // A continue inside a do-while jumps to the Next condition, so skipped lines still advance
        // the iterator.
        do {
            if (it->Empty(level))
                continue;
            // GetUTF8Text returns a new[] array that the caller owns, and unique_ptr<char[]> frees
            // it here. A null result is read as empty text.
            std::unique_ptr<char[]> text(it->GetUTF8Text(level));
            RecognizedLine line;
            line.words = LineText::normalized(text ? text.get() : "");
            if (line.words.empty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(level, &left, &top, &right, &bottom);
            line.left = left;
            line.top = top;
            // Tesseract's box has its origin at the top left, with bottom below top. A box of (10,
            // 20, 110, 45) therefore gives width 100 and height 25.
            line.width = right - left;
            line.height = bottom - top;
            lines.push_back(std::move(line));
        } while (it->Next(level));
    }
    m_api->Clear();
    return lines;
}

} // namespace ocrd
