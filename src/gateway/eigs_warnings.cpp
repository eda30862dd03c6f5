/* The warnings of a call of torvak_eigs that returns fewer eigenpairs than
 * asked, from how matrix_analysis went: why none came back, the solver's
 * own reasons (shared with torvak_s), the bounds that K's order and M's
 * positive diagonal set on the number of finite pairs, and a window that
 * held more pairs than k.
 *   info        the analysis (status, nred = n, nmass, rejected, repeats,
 *               the refused row and pivot, the Sturm count)
 *   neig        k of the call
 *   nconv       pairs returned
 *   opt         the settings of the call: its step limit, free and range */
#include "gateway.h"

#include <cmath>

namespace torvak {

namespace {

const warning_ids ids_eigs = {"torvak_eigs:noModes", "torvak_eigs:passLimit",
                              "torvak_eigs:fewerModes", "torvak_eigs:sturm"};

const char id_range_capped[] = "torvak_eigs:rangeCapped";

/* Why nothing was found, as the second half of the noModes text; with
 * free = true a refusal is of K − σ·M at the solver's negative shift. */
void add_no_modes(call_warnings *w, const analysis_info &info, const analysis_options &opt)
{
    const char *head = "Keine Eigenpaare gefunden:";
    const int32_t max_passes = opt.max_passes;
    switch (info.status) {
    case status_not_positive_definite:
        if (opt.free_modes != 0)
            add_warning(w, ids_eigs.no_modes,
                        "%s K - sigma*M ist auch bei der negativen Verschiebung sigma der "
                        "Option free = true nicht positiv definit, Zeile %d hat den Pivot "
                        "%.6g: K ist nicht positiv semidefinit, oder K und M haben eine "
                        "gemeinsame Nullrichtung (etwa eine Zeile ohne Steifigkeit und ohne "
                        "Masse).",
                        head, static_cast<int>(info.refused_row + 1), info.pivot);
        else
            add_warning(w, ids_eigs.no_modes,
                        "%s K ist nicht positiv definit, Zeile %d von K hat den Pivot %.6g. "
                        "Moegliche Ursachen: K ist singulaer (Starrkoerperbewegungen, zu "
                        "wenige Lager) oder indefinit. Ist K singulaer gewollt (eine frei "
                        "schwingende Struktur), rechnet die Option free = true damit.",
                        head, static_cast<int>(info.refused_row + 1), info.pivot);
        break;
    case status_no_memory:
        add_warning(w, ids_eigs.no_modes,
                    "%s nicht genuegend Speicher fuer K und M oder den Loeser.", head);
        break;
    case status_overflow:
        add_warning(w, ids_eigs.no_modes,
                    "%s die Zahlen des Loesers haben den Bereich der doppelten Genauigkeit "
                    "verlassen (Eintraege von K oder M ueber sehr viele Groessenordnungen?).",
                    head);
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

/* The window held more pairs than k: only the smallest k were sought. */
void add_capped_warning(call_warnings *w, const analysis_info &info, int32_t neig,
                        int32_t nconv, const analysis_options &opt)
{
    if (!window_capped(info, neig, nconv, opt))
        return;
    const double lo = opt.range_lo, hi = opt.range_hi;
    if (std::isfinite(hi) && info.window_modes >= 0)
        add_warning(w, id_range_capped,
                    "Im Bereich range = [%.6g %.6g] (%.6g <= lambda <= %.6g) liegen %d "
                    "Eigenwerte, mehr als k = %d: berechnet werden nur die %d kleinsten davon.",
                    lo, hi, lo * lo, hi * hi, static_cast<int>(info.window_modes),
                    static_cast<int>(neig), static_cast<int>(neig));
    else
        add_warning(w, id_range_capped,
                    "Ab range(1) = %.6g (lambda >= %.6g) liegen mehr als k = %d Eigenwerte: "
                    "berechnet werden nur die %d kleinsten davon.",
                    lo, lo * lo, static_cast<int>(neig), static_cast<int>(neig));
}

} // namespace

void add_eigs_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, const analysis_options &opt)
{
    const int32_t wanted = wanted_pairs(info, neig, opt);
    if (nconv < wanted && nconv == 0)
        add_no_modes(warnings, info, opt);
    /* Settled with fewer vectors than asked, than K's order and than rows
     * with mass: the Krylov space of K⁻¹·M ran out, as it does at M's
     * rank. */
    else if (!add_shortfall_warning(warnings, ids_eigs, info, wanted, nconv, opt.max_passes) &&
             nconv < wanted && nconv < info.nred && nconv < info.nmass &&
             (info.status == status_converged || info.status == status_sturm_mismatch ||
              info.status == status_sturm_surplus || info.status == status_sturm_unchecked))
        add_warning(warnings, ids_eigs.fewer_modes,
                    "Nur %d von %d Eigenpaaren gefunden: Vektoren sind bei der "
                    "M-Orthonormierung verschwunden; M ist singulaer (ein M vom Rang r hat "
                    "hoechstens r endliche Eigenwerte) oder nicht positiv semidefinit.",
                    static_cast<int>(nconv), static_cast<int>(wanted));
    add_sturm_warning(warnings, ids_eigs, info);
    if (info.nmass > 0 && info.nmass < info.nred && wanted > info.nmass)
        add_warning(warnings, ids_eigs.fewer_modes,
                    "Nur %d der %d Diagonalwerte von M sind positiv; das Problem hat damit "
                    "hoechstens %d endliche Eigenpaare (k = %d).",
                    static_cast<int>(info.nmass), static_cast<int>(info.nred),
                    static_cast<int>(info.nmass), static_cast<int>(neig));
    else if (wanted > info.nred)
        add_warning(warnings, ids_eigs.fewer_modes,
                    "K hat nur die Ordnung %d und damit hoechstens so viele Eigenpaare "
                    "(k = %d).",
                    static_cast<int>(info.nred), static_cast<int>(neig));
    /* Last, so that it never pushes out a reason why pairs are missing. */
    add_capped_warning(warnings, info, neig, nconv, opt);
}

} // namespace torvak
