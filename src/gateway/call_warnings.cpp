/* The warnings of a call that returns fewer eigenpairs than it was asked
 * for, composed from how the analysis went. They are raised by the adapter
 * (so that the host can silence them by identifier) and never enter the
 * report. */
#include "gateway.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char id_no_modes[] = "torvak_s:noModes";
const char id_pass_limit[] = "torvak_s:passLimit";
const char id_fewer_modes[] = "torvak_s:fewerModes";
const char id_sturm[] = "torvak_s:sturm";

#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void add(call_warnings *w, const char *id, const char *format, ...)
{
    if (w->count >= max_warnings)
        return;
    w->id[w->count] = id;
    va_list values;
    va_start(values, format);
    std::vsnprintf(w->text[w->count], warning_text_size, format, values);
    va_end(values);
    w->count = w->count + 1;
}

/* Why nothing was found, as the second half of the noModes text. */
void add_no_modes(call_warnings *w, const analysis_info &info, int32_t ndof, int32_t max_passes)
{
    const char *head = "Keine Eigenpaare gefunden:";
    switch (info.status) {
    case status_not_positive_definite: {
        int32_t node = info.refused_dof >= 0 && ndof > 0 ? info.refused_dof / ndof + 1 : 0;
        int32_t dof = info.refused_dof >= 0 && ndof > 0 ? info.refused_dof % ndof + 1 : 0;
        add(w, id_no_modes,
            "%s die Systemsteifigkeitsmatrix ist nicht positiv definit, Zeile %d des "
            "reduzierten "
            "Systems (Knoten %d, Freiheitsgrad %d) hat den Pivot %.6g. Moegliche Ursachen: ein "
            "Mechanismus oder zu wenige Auflager, ein negativer oder verschwindender "
            "Steifigkeitsparameter, ein falsch geordnetes Element (etwa Dreiecksecken im "
            "Uhrzeigersinn).",
            head, info.refused_row + 1, node, dof, info.pivot);
        break;
    }
    case status_no_free_dof:
        add(w, id_no_modes, "%s alle Freiheitsgrade sind gelagert.", head);
        break;
    case status_no_memory:
        add(w, id_no_modes, "%s nicht genuegend Speicher fuer K und M oder den Loeser.", head);
        break;
    case status_assembly_failed:
        add(w, id_no_modes, "%s nicht genuegend Speicher fuer die Elementmatrizen.", head);
        break;
    case status_vectors_lost:
        add(w, id_no_modes,
            "%s alle Vektoren sind bei der M-Orthonormierung verschwunden; die Massenmatrix "
            "ist "
            "an den freien Freiheitsgraden null (fehlen Massen?).",
            head);
        break;
    case status_pass_limit:
        add(w, id_no_modes,
            "%s die Iteration hat ihre Grenze von %d Durchgaengen erreicht, bevor ein "
            "Eigenwert "
            "konvergierte.",
            head, static_cast<int>(max_passes));
        break;
    default: add(w, id_no_modes, "%s die Berechnung ist gescheitert.", head); break;
    }
}

} // namespace

void add_call_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, int32_t ndof, int32_t max_passes)
{
    if (nconv < neig && nconv == 0)
        add_no_modes(warnings, info, ndof, max_passes);
    else if (nconv < neig && info.status == status_pass_limit)
        add(warnings, id_pass_limit,
            "Die Iteration hat ihre Grenze von %d Durchgaengen erreicht; nur %d von %d "
            "Eigenpaaren sind konvergiert.",
            static_cast<int>(max_passes), static_cast<int>(nconv), static_cast<int>(neig));
    /* Settled with fewer vectors than free DOFs and than asked: the
     * M-orthonormalisation removed some. */
    else if (nconv < neig && nconv < info.nred && info.status == status_converged)
        add(warnings, id_fewer_modes,
            "Nur %d von %d Eigenpaaren gefunden: Vektoren sind bei der M-Orthonormierung "
            "verschwunden; die Massenmatrix ist an den freien Freiheitsgraden singulaer oder "
            "nicht positiv definit (Freiheitsgrade ohne Masse, negative Massen?).",
            static_cast<int>(nconv), static_cast<int>(neig));
    if (info.status == status_sturm_mismatch && info.sturm >= 0)
        add(warnings, id_sturm,
            "Die Sturm-Pruefung bei %.9g zaehlt %d Eigenwerte darunter; die gefundenen "
            "stimmen damit nicht ueberein, ein Eigenpaar kann fehlen.",
            info.sturm_shift, static_cast<int>(info.sturm));
    else if (info.status == status_sturm_mismatch)
        add(warnings, id_sturm,
            "Die Sturm-Pruefung konnte wegen zu kleiner Pivots nicht ausgefuehrt werden; ob "
            "ein Eigenpaar fehlt, ist unbekannt.");
    if (neig > info.nred && info.nred == 1)
        add(warnings, id_fewer_modes,
            "Das System hat nur einen freien Freiheitsgrad und damit hoechstens ein Eigenpaar "
            "(neig = %d).",
            static_cast<int>(neig));
    else if (neig > info.nred && info.nred > 1)
        add(warnings, id_fewer_modes,
            "Das System hat nur %d freie Freiheitsgrade und damit hoechstens so viele "
            "Eigenpaare (neig = %d).",
            static_cast<int>(info.nred), static_cast<int>(neig));
}
