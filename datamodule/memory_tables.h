#pragma once
// The columns of the six memory tables of the data module.

#include "data/field_def.h"

#include <QList>

QList<FieldDef> CustDataMTFields();
QList<FieldDef> CustDataPTFields();
QList<FieldDef> CustDataPEditHistoryTFields();
QList<FieldDef> UsedFileListMemTFields();
QList<FieldDef> PrintOptionMemTFields();
QList<FieldDef> PrintErrorTFields();
