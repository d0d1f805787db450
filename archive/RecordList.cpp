#include "archive/RecordList.h"

#include "archive/KWCachedSandbox.h"

RecordList readAllRecords()
{
    RecordList records;
    KWCachedSandbox store;
    std::vector<nlohmann::json> answers = store.getListData();
    records.reserve(answers.size());
    for (const nlohmann::json& answer : answers)
        if (auto record = KWOCRRecognitionModel::fromAnswer(answer))
            records.push_back(std::move(record));
    return records;
}
