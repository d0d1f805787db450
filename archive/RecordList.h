#pragma once

#include "archive/KWOCRRecognitionModel.h"

#include <memory>
#include <vector>

// Every kept result that holds at least one line, as records, in the store's
// listing order: a new store, its listing, and the reading rule on each value.
using RecordList = std::vector<std::shared_ptr<KWOCRRecognitionModel>>;

RecordList readAllRecords();
