/* The errors that end a call of torvak_s or torvak_eigs: their
 * identifiers, the messages shared by several steps, and the routine that
 * records one. */
#include "gateway.h"

#include <cstdio>

namespace torvak {

// A const at namespace scope is local to its file in C++ unless an extern declaration precedes it,
// so a constant used elsewhere, as text_eigs_no_memory is in eigs_results.cpp, needs its
// declaration in gateway.h.
const char text_no_memory[] = "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.";
const char text_interrupted[] = "Berechnung von torvak_s abgebrochen.";

const char id_nargout[] = "torvak_s:nargout";
const char id_nargin[] = "torvak_s:nargin";
const char id_not_numeric[] = "torvak_s:notNumeric";
const char id_size[] = "torvak_s:size";
const char id_value[] = "torvak_s:value";
const char id_no_memory[] = "torvak_s:noMemory";
const char id_options[] = "torvak_s:options";
const char id_interrupted[] = "torvak_s:interrupted";

const char text_eigs_no_memory[] = "torvak_eigs: Nicht genuegend Speicher fuer K und M.";
const char text_eigs_interrupted[] = "Berechnung von torvak_eigs abgebrochen.";

const char id_eigs_nargout[] = "torvak_eigs:nargout";
const char id_eigs_nargin[] = "torvak_eigs:nargin";
const char id_eigs_not_numeric[] = "torvak_eigs:notNumeric";
const char id_eigs_size[] = "torvak_eigs:size";
const char id_eigs_value[] = "torvak_eigs:value";
const char id_eigs_not_symmetric[] = "torvak_eigs:notSymmetric";
const char id_eigs_no_memory[] = "torvak_eigs:noMemory";
const char id_eigs_options[] = "torvak_eigs:options";
const char id_eigs_interrupted[] = "torvak_eigs:interrupted";

// The result is a constant 0, so that a failing step can record its error and leave in one
// statement, as fail does in eigs_results.cpp.
int32_t call_fail(call_error *error, const char *id, const char *text)
{
    // The pointer is stored, not the characters: id must outlive the error, as the constants above
    // do.
    error->id = id;
    // Going through "%s" keeps a percent sign in text literal; a longer text is cut but stays
    // terminated.
    std::snprintf(error->text, sizeof error->text, "%s", text);
    return 0;
}

} // namespace torvak
