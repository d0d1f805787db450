// The JSON reader and the reading rule on arbitrary bytes, by both paths:
// the platform reader followed by KWOCRRecognitionModel::fromAnswer, and the
// fast reader straight from the bytes. The fast reader promises the same
// outcome as the other path for every text, so any difference is a fault.

#include "archive/KWOCRRecognitionModel.h"
#include "archive/KWOCRRecognitionReader.h"
#include "archive/WordsText.h"
#include "fuzz/FuzzCheck.h"
#include "kit/JSONSerialization.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool sameLine(const KWOCRRecognitionLocationModel* a, const KWOCRRecognitionLocationModel* b)
{
    if (!a || !b)
        return a == b;
    return a->words() == b->words() && a->height() == b->height() && a->left() == b->left() && a->top() == b->top()
        && a->width() == b->width();
}

bool sameRecord(const KWOCRRecognitionModel& a, const KWOCRRecognitionModel& b)
{
    if (a.log_id() != b.log_id() || a.words_result_num() != b.words_result_num()
        || a.words_result().size() != b.words_result().size())
        return false;
    for (size_t i = 0; i < a.words_result().size(); ++i)
        if (!sameLine(a.words_result()[i].get(), b.words_result()[i].get()))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // One reader for every input, as a refresh reuses one for every file.
    static KWOCRRecognitionReader reader;

    const std::optional<nlohmann::json> value = kit::JSONSerialization::JSONObjectWithData(bytes);
    const std::optional<std::shared_ptr<KWOCRRecognitionModel>> fast = reader.recordFromData(bytes);

    // Both refuse exactly the same texts.
    FUZZ_CHECK(value.has_value() == fast.has_value());
    if (!value) {
        FUZZ_CHECK(kit::JSONSerialization::describe(value) == "(null)");
        return 0;
    }
    FUZZ_CHECK(value->is_object() || value->is_array());

    // Both find the same record, or both none.
    const std::shared_ptr<KWOCRRecognitionModel> record = KWOCRRecognitionModel::fromAnswer(*value);
    FUZZ_CHECK((record == nullptr) == (*fast == nullptr));
    if (record) {
        FUZZ_CHECK(sameRecord(*record, **fast));
        FUZZ_CHECK(!record->words_result().empty());
        FUZZ_CHECK(record->date().size() == std::string_view("yyyy-MM-dd_HH-mm-ss").size());
        // The texts the screens show hold every line.
        FUZZ_CHECK(words_text::firstLine(*record) == record->words_result().front()->words());
        FUZZ_CHECK(words_text::detailText(record.get()).size() >= 3 * record->words_result().size());
    }

    // The description written to the log reads back as the same value.
    const std::string description = kit::JSONSerialization::describe(value);
    const std::optional<nlohmann::json> again = kit::JSONSerialization::JSONObjectWithData(description);
    FUZZ_CHECK(again.has_value() && *again == *value);
    return 0;
}
