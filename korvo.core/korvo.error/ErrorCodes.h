#pragma once
// The numbered diagnostic codes: 1xxxx syntax, 2xxxx semantic, 3xxxx
// evaluation and loading, from the table in Diagnostics.def. Codes travel as
// unsigned long; the enumerators convert to it implicitly.

namespace Korvo {

#define KORVO_SEMANTIC_ERROR(Name, Code, ...)
#define KORVO_SYNTAX_ERROR(Name, Code, ...) Name = Code,
namespace SyntaxError {
enum Code : unsigned long {
#include "korvo.error/Diagnostics.def"
};
}  // namespace SyntaxError
#undef KORVO_SYNTAX_ERROR
#undef KORVO_SEMANTIC_ERROR

#define KORVO_SYNTAX_ERROR(Name, Code, ...)
#define KORVO_SEMANTIC_ERROR(Name, Code, ...) Name = Code,
namespace SemanticError {
enum Code : unsigned long {
#include "korvo.error/Diagnostics.def"
};
}  // namespace SemanticError
#undef KORVO_SYNTAX_ERROR
#undef KORVO_SEMANTIC_ERROR

}  // namespace Korvo
