#include "archive/RecordList.h"

#include "archive/KWOCRRecognitionReader.h"

RecordList readAllRecords()
{
    // Straight from the files' bytes: the same records as the store's
    // listing followed by the reading rule on each value, without a parsed
    // tree per answer, so that a refresh of years of results stays quick.
    return KWOCRRecognitionReader().recordsInStore();
}
