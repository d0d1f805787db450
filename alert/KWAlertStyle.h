#pragma once

// The kind of text entry of the input and two-field alerts; a signed integer
// of the word size. Values outside the table are rejected by the presenter
// with a log line.
enum KWAlertStyle : long {
    KWAlertStylePlainText = 0,       // one field, plain entry (input alert)
    KWAlertStyleSecureText = 1,      // one field, secure entry (input alert)
    KWAlertStyleLoginAndPassword = 2 // two fields, the second secure (two-field alert)
};
