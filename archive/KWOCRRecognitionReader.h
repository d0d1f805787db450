#pragma once

#include "archive/KWOCRRecognitionModel.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Reads result records straight from the bytes of the result files: the same
// records, in the same order, with the same files left out (and the same log
// lines) as KWCachedSandbox::getListData followed by
// KWOCRRecognitionModel::fromAnswer on each value, at a fraction of the cost.
// Each answer is parsed into one buffer that is reused for the next, so no
// tree is built and freed per file. Not for use from two threads at once.
class KWOCRRecognitionReader {
public:
    using Records = std::vector<std::shared_ptr<KWOCRRecognitionModel>>;

    KWOCRRecognitionReader();
    ~KWOCRRecognitionReader();
    KWOCRRecognitionReader(const KWOCRRecognitionReader&) = delete;
    KWOCRRecognitionReader& operator=(const KWOCRRecognitionReader&) = delete;

    // One record per result file that yields one, in directory-listing order.
    Records recordsInStore();

    // The reading rule for one answer's bytes: nullopt when they are not JSON
    // by the default options (exactly the texts kit::JSONSerialization
    // refuses), else the record, or nullptr for an answer without lines.
    std::optional<std::shared_ptr<KWOCRRecognitionModel>> recordFromData(std::string_view data);

private:
    struct Parser;
    std::optional<std::shared_ptr<KWOCRRecognitionModel>> recordFromPaddedData(std::string_view data);

    std::unique_ptr<Parser> m_parser;
};
