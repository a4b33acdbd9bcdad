#pragma once
// lumetta-cli barcode: customer-barcode codes and bars for lines of zip code and address.

#include <QStringList>

// The arguments after the word "barcode". Returns 0 when every line got a barcode, 1 when a
// line was malformed or got an error word, 2 when the run could not start.
int RunBarcodeCommand(const QStringList &args);
