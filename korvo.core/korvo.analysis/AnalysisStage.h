#pragma once
// The analysis passes in the order they run; a run may stop after any of them.

namespace Korvo::Analysis {

enum class AnalysisStage {
    OwnerBinding,
    LocalDuplicates,  // nested declarations (when disallowed), then local duplicates
    Pass1,
    ImplicitRhs,  // extended symbols, then implicit right-hand sides
    Pass2,
    LhsTypes,
    GlobalDuplicates,
    ExpressionTypes,
    SymbolTree,  // symbol tree of the model and its final check
};

}  // namespace Korvo::Analysis
