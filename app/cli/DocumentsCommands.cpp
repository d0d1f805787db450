/*
 * Reads every kept record and prints it as text: list gives one numbered, tab-separated row per
 * record, and show gives one record's full detail.
 */
#include "app/cli/DocumentsCommands.h"

#include "archive/RecordList.h"
#include "archive/WordsText.h"

#include <iostream>

int runList()
{
    const RecordList records = readAllRecords();
    for (std::size_t i = 0; i < records.size(); ++i)
        std::cout << i + 1 << '\t' << words_text::firstLine(*records[i]) << '\t' << words_text::secondLine(*records[i])
                  << '\n';
    return 0;
}

int runShow(std::size_t number)
{
    const RecordList records = readAllRecords();
    // Numbers are 1-based, so 0 is refused along with the rest before records[number - 1] is
    // indexed; with 3 records, show 4 answers 2.
    if (number < 1 || number > records.size()) {
        std::cerr << "wordcapture: there is no document " << number << " (the list has " << records.size() << ")\n";
        return 2;
    }
    std::cout << words_text::detailText(records[number - 1].get());
    return 0;
}
