#pragma once
// The fixture of the designer's tests: a fresh program folder with a started data module and the
// style rules attached, torn down in the reverse order. A test class derives from it, starts it
// in init() and stops it in cleanup().

#include "datamodule/atena_db.h"
#include "style/style_rules.h"
#include "test_support.h"

#include <memory>

class StyleTestDatabase
{
protected:
    // The data module in a new folder, then the style rules; false when the data module could
    // not start.
    bool startStyleDatabase()
    {
        if (!startDataModule())
            return false;
        attachStyleRules();
        return true;
    }

    // The two steps of startStyleDatabase(), for tests that prepare rows before the rules go on
    // or need no rules at all.
    bool startDataModule()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        return m_atena->StartUp();
    }
    void attachStyleRules() { m_rules = std::make_unique<StyleRules>(*m_atena); }

    void stopStyleDatabase()
    {
        m_rules.reset();
        m_atena.reset();
        m_folder.reset();
    }

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<StyleRules> m_rules;
};
