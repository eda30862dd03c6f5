/* The warnings of a call of torvak_eigs that returns fewer eigenpairs than
 * asked, from how matrix_analysis went: why none came back, the solver's
 * own reasons (shared with torvak_s), and the bounds that K's order and M's
 * positive diagonal set on the number of finite pairs.
 *   info        the analysis (status, nred = n, nmass, rejected, repeats,
 *               the refused row and pivot, the Sturm count)
 *   neig        k of the call
 *   nconv       pairs returned
 *   max_passes  the step limit of the call */
#include "gateway.h"

namespace torvak {

namespace {

const warning_ids ids_eigs = {"torvak_eigs:noModes", "torvak_eigs:passLimit",
                              "torvak_eigs:fewerModes", "torvak_eigs:sturm"};

/* Why nothing was found, as the second half of the noModes text. */
void add_no_modes(call_warnings *w, const analysis_info &info, int32_t max_passes)
{
    const char *head = "Keine Eigenpaare gefunden:";
    switch (info.status) {
    case status_not_positive_definite:
        add_warning(w, ids_eigs.no_modes,
                    "%s K ist nicht positiv definit, Zeile %d von K hat den Pivot %.6g. "
                    "Moegliche Ursachen: K ist singulaer (Starrkoerperbewegungen, zu wenige "
                    "Lager) oder indefinit.",
                    head, static_cast<int>(info.refused_row + 1), info.pivot);
        break;
    case status_no_memory:
        add_warning(w, ids_eigs.no_modes,
                    "%s nicht genuegend Speicher fuer K und M oder den Loeser.", head);
        break;
    case status_vectors_lost:
        add_warning(w, ids_eigs.no_modes,
                    "%s alle Vektoren sind bei der M-Orthonormierung verschwunden; M ist null "
                    "oder nicht positiv semidefinit.",
                    head);
        break;
    case status_rejected:
        add_warning(w, ids_eigs.no_modes,
                    "%s keines der %d berechneten Paare erfuellt die Residuenschranke %.3g "
                    "(Rueckwaertsfehler); M ist singulaer oder nicht positiv semidefinit?",
                    head, static_cast<int>(info.rejected), info.residual_limit);
        break;
    case status_pass_limit:
        add_warning(w, ids_eigs.no_modes,
                    "%s die Iteration hat ihre Grenze von %d Durchgaengen erreicht, bevor ein "
                    "Eigenwert konvergierte.",
                    head, static_cast<int>(max_passes));
        break;
    default:
        add_warning(w, ids_eigs.no_modes, "%s die Berechnung ist gescheitert.", head);
        break;
    }
}

} // namespace

void add_eigs_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, int32_t max_passes)
{
    if (nconv < neig && nconv == 0)
        add_no_modes(warnings, info, max_passes);
    /* Settled with fewer vectors than asked, than K's order and than rows
     * with mass: the Krylov space of K⁻¹·M ran out, as it does at M's
     * rank. */
    else if (!add_shortfall_warning(warnings, ids_eigs, info, neig, nconv, max_passes) &&
             nconv < neig && nconv < info.nred && nconv < info.nmass &&
             (info.status == status_converged || info.status == status_sturm_mismatch ||
              info.status == status_sturm_surplus || info.status == status_sturm_unchecked))
        add_warning(warnings, ids_eigs.fewer_modes,
                    "Nur %d von %d Eigenpaaren gefunden: Vektoren sind bei der "
                    "M-Orthonormierung verschwunden; M ist singulaer (ein M vom Rang r hat "
                    "hoechstens r endliche Eigenwerte) oder nicht positiv semidefinit.",
                    static_cast<int>(nconv), static_cast<int>(neig));
    add_sturm_warning(warnings, ids_eigs, info);
    if (info.nmass > 0 && info.nmass < info.nred && neig > info.nmass)
        add_warning(warnings, ids_eigs.fewer_modes,
                    "Nur %d der %d Diagonalwerte von M sind positiv; das Problem hat damit "
                    "hoechstens %d endliche Eigenpaare (k = %d).",
                    static_cast<int>(info.nmass), static_cast<int>(info.nred),
                    static_cast<int>(info.nmass), static_cast<int>(neig));
    else if (neig > info.nred)
        add_warning(warnings, ids_eigs.fewer_modes,
                    "K hat nur die Ordnung %d und damit hoechstens so viele Eigenpaare "
                    "(k = %d).",
                    static_cast<int>(info.nred), static_cast<int>(neig));
}

} // namespace torvak
