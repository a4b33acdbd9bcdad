#pragma once
// A fresh program folder with a started data module and the style rules attached, for the
// tests of the designer; torn down in the reverse order.

#include "datamodule/atena_db.h"
#include "style/style_rules.h"
#include "test_support.h"

#include <memory>

// Starts the data module in a new folder; false when it could not start.
inline bool StartStyleTestDatabase(
    std::unique_ptr<TestProgramFolder> &folder, std::unique_ptr<TAtenaDB> &atena, std::unique_ptr<StyleRules> &rules)
{
    folder = std::make_unique<TestProgramFolder>();
    atena = std::make_unique<TAtenaDB>();
    if (!atena->StartUp())
        return false;
    rules = std::make_unique<StyleRules>(*atena);
    return true;
}

inline void StopStyleTestDatabase(
    std::unique_ptr<TestProgramFolder> &folder, std::unique_ptr<TAtenaDB> &atena, std::unique_ptr<StyleRules> &rules)
{
    rules.reset();
    atena.reset();
    folder.reset();
}
