/*
 * Gives the visitor interface its virtual destructor, defined out of line.
 */
#include "korvo.error/ErrorVisitor.h"

namespace Korvo {

ErrorVisitor::~ErrorVisitor() = default;

}  // namespace Korvo
