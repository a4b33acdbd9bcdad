#pragma once
// lumetta-cli sender list: the sender blocks (署名) of a program folder, one a line.

#include <QStringList>

int RunSenderCommand(const QStringList &args);
