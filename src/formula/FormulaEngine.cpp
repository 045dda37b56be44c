/*
 * Builds the function registry once, on the first call, fills it with the standard functions and
 * publishes it as the current registry; every call applies the locale's formula separators.
 */
#include "formula/FormulaEngine.h"

#include "formula/FormulaSeparators.h"
#include "formula/FunctionList.h"
#include "formula/StandardFunctions.h"

#include <memory>

namespace {

std::unique_ptr<TFunctionList>& Instance()
{
    static std::unique_ptr<TFunctionList> L;
    return L;
}

}

void InitFormulaEngine(const QLocale& Locale)
{
    if (!Instance()) {
        auto L = std::make_unique<TFunctionList>();
        RegisterStandardFunctions(*L);
        // Filled before it is installed, so a registry that is not yet complete is never
        // published.
        Instance() = std::move(L);
        FormulaRegistry::Current = Instance().get();
    }
    FixFormulaSeparators(Locale);
}
