/*
 * Hands ShowDriver to RunOnHost and returns its result as exit status.
 */
#include "runtime/program.h"
#include "show/driver.h"

int main() { return tavik::RunOnHost(tavik::ShowDriver); }
