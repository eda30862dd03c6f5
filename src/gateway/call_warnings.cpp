/* The warnings of a call of torvak_s that returns fewer eigenpairs than it
 * was asked for, or fewer than its frequency window holds, composed from
 * how the analysis went, with the parts that torvak_eigs shares
 * (add_warning, add_shortfall_warning, add_sturm_warning, wanted_pairs,
 * window_capped). They are raised by the adapter (so that the host can
 * silence them by identifier) and never enter the report. */
#include "gateway.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace torvak {

namespace {

const char id_no_modes[] = "torvak_s:noModes";
const char id_pass_limit[] = "torvak_s:passLimit";
const char id_fewer_modes[] = "torvak_s:fewerModes";
const char id_sturm[] = "torvak_s:sturm";
const char id_range_capped[] = "torvak_s:rangeCapped";
// Lets add_shortfall_warning and add_sturm_warning serve both entry points: they take their
// identifiers from such a table. The initialiser is positional, so its order must match the fields
// of warning_ids. The capped-range identifier is left out because add_capped_warning uses it
// directly.
const warning_ids ids_torvak_s = {id_no_modes, id_pass_limit, id_fewer_modes, id_sturm};

/* Why nothing was found, as the second half of the noModes text. With
 * free = true the solver factorised K − σ·M at its negative shift, which a
 * positive semi-definite K without a null direction shared with M passes:
 * a refusal then says that K is not of that kind. */
void add_no_modes(call_warnings *w, const analysis_info &info, const refusal_place &where,
                  const analysis_options &opt)
{
    const char *head = "Keine Eigenpaare gefunden:";
    const int32_t max_passes = opt.max_passes;
    switch (info.status) {
    case status_not_positive_definite:
        // The same refusal has two meanings. Without free = true a singular K is enough to cause
        // it, so the text points to missing supports and offers the option; with it the shifted
        // matrix was refused as well, and that advice would be useless.
        if (opt.free_modes != 0)
            add_warning(w, id_no_modes,
                        "%s K - sigma*M ist auch bei der negativen Verschiebung sigma der "
                        "Option free = true nicht positiv definit, Zeile %d des reduzierten "
                        "Systems (Knoten %d, Freiheitsgrad %d) hat den Pivot %.6g: K ist nicht "
                        "positiv semidefinit (ein negativer Steifigkeitsparameter, ein falsch "
                        "geordnetes Element?), oder K und M haben eine gemeinsame Nullrichtung "
                        "(ein Freiheitsgrad ohne Steifigkeit und ohne Masse).",
                        head, where.row, where.node, where.dof, info.pivot);
        else
            add_warning(
                w, id_no_modes,
                "%s die Systemsteifigkeitsmatrix ist nicht positiv definit, Zeile %d des "
                "reduzierten Systems (Knoten %d, Freiheitsgrad %d) hat den Pivot %.6g. "
                "Moegliche Ursachen: ein Mechanismus oder zu wenige Auflager, ein "
                "negativer oder verschwindender Steifigkeitsparameter, ein falsch "
                "geordnetes Element (etwa Dreiecksecken im Uhrzeigersinn). Soll das "
                "Tragwerk frei schwingen (Starrkoerperbewegungen gewollt), rechnet die "
                "Option free = true mit dem singulaeren K.",
                head, where.row, where.node, where.dof, info.pivot);
        break;
    case status_no_free_dof:
        add_warning(w, id_no_modes, "%s alle Freiheitsgrade sind gelagert.", head);
        break;
    case status_no_memory:
        add_warning(w, id_no_modes, "%s nicht genuegend Speicher fuer K und M oder den Loeser.",
                    head);
        break;
    case status_assembly_failed:
        add_warning(w, id_no_modes, "%s nicht genuegend Speicher fuer die Elementmatrizen.",
                    head);
        break;
    case status_vectors_lost:
        add_warning(
            w, id_no_modes,
            "%s alle Vektoren sind bei der M-Orthonormierung verschwunden; die Massenmatrix "
            "ist "
            "an den freien Freiheitsgraden null (fehlen Massen?).",
            head);
        break;
    case status_rejected:
        add_warning(
            w, id_no_modes,
            "%s keines der %d berechneten Paare erfuellt die Residuenschranke %.3g "
            "(Rueckwaertsfehler); die Massenmatrix ist singulaer oder nicht positiv definit "
            "(Freiheitsgrade ohne Masse, negative Massen?).",
            head, static_cast<int>(info.rejected), info.residual_limit);
        break;
    case status_overflow:
        add_warning(w, id_no_modes,
                    "%s die Zahlen des Loesers haben den Bereich der doppelten Genauigkeit "
                    "verlassen (Steifigkeiten, Federn oder Massen ueber sehr viele "
                    "Groessenordnungen?).",
                    head);
        break;
    case status_pass_limit:
        add_warning(w, id_no_modes,
                    "%s die Iteration hat ihre Grenze von %d Durchgaengen erreicht, bevor ein "
                    "Eigenwert "
                    "konvergierte.",
                    head, static_cast<int>(max_passes));
        break;
    // Any status without a case of its own ends here, so a call that found nothing still gets a
    // warning under this identifier.
    default: add_warning(w, id_no_modes, "%s die Berechnung ist gescheitert.", head); break;
    }
}

/* The window held more pairs than neig: only the lowest neig of them were
 * sought. Without a finite upper end the count is a bound only. */
void add_capped_warning(call_warnings *w, const analysis_info &info, int32_t neig,
                        int32_t nconv, const analysis_options &opt)
{
    // neig is the count asked for by the caller, not the one reduced by wanted_pairs, because the
    // text compares the window with the request.
    if (!window_capped(info, neig, nconv, opt))
        return;
    // An exact number can be printed only with a finite upper end and a count that exists; a
    // negative window_modes marks a missing one. Otherwise the text names the lower end and says
    // just "more than neig".
    if (std::isfinite(opt.range_hi) && info.window_modes >= 0)
        add_warning(w, id_range_capped,
                    "Im Bereich %.6g bis %.6g rad/s liegen %d Eigenfrequenzen, mehr als neig = "
                    "%d: berechnet werden nur die %d niedrigsten davon.",
                    opt.range_lo, opt.range_hi, static_cast<int>(info.window_modes),
                    static_cast<int>(neig), static_cast<int>(neig));
    else
        add_warning(w, id_range_capped,
                    "Ab %.6g rad/s liegen mehr als neig = %d Eigenfrequenzen: berechnet werden "
                    "nur die %d niedrigsten davon.",
                    opt.range_lo, static_cast<int>(neig), static_cast<int>(neig));
}

} // namespace

// Gives the number of pairs a call can be expected to return, so that a window holding few
// eigenvalues is not taken for a shortfall. With counts 3 and 7 at the two ends the window holds
// 4: neig = 10 gives 4, neig = 2 stays 2. Without a window, or with a negative count at either
// end, neig is returned unchanged.
int32_t wanted_pairs(const analysis_info &info, int32_t neig, const analysis_options &opt)
{
    if (opt.windowed == 0 || info.window_count[0] < 0 || info.window_count[1] < 0)
        return neig;
    // Neither count is negative here, so the difference cannot overflow. It can be negative if the
    // counts contradict each other, and then they are ignored in favour of neig.
    const int32_t held = info.window_count[1] - info.window_count[0];
    if (held < 0)
        return neig;
    return held < neig ? held : neig;
}

// Tells whether the window may hold pairs beyond the neig that were sought. The capped flag of the
// analysis decides at once; the bound below is consulted only for a window without a finite upper
// end. With 5 eigenvalues below the window and neig = nconv = 10, nmass = 20 gives 1 since 15 <
// 20, while nmass = 15 leaves no room for another pair and gives 0.
int32_t window_capped(const analysis_info &info, int32_t neig, int32_t nconv,
                      const analysis_options &opt)
{
    if (opt.windowed == 0)
        return 0;
    if (info.capped != 0)
        return 1;
    /* Without an upper end no count bounds the window from above; the
     * finite eigenvalues are as many as the rank of M, at most nmass. */
    return !std::isfinite(opt.range_hi) && neig > 0 && nconv >= neig &&
                   info.window_count[0] >= 0 &&
                   static_cast<int64_t>(info.window_count[0]) + nconv < info.nmass
               ? 1
               : 0;
}

// Appends one entry to a list of fixed capacity. The format must match its arguments as for
// printf, which is why callers cast int32_t values to int for %d.
void add_warning(call_warnings *w, const char *id, const char *format, ...)
{
    // Once the list is full, further warnings are dropped silently, so the order of the calls
    // decides which ones survive.
    if (w->count >= max_warnings)
        return;
    // Only the pointer is kept, so id must stay valid as long as the list is read; a string
    // constant does.
    w->id[w->count] = id;
    va_list values;
    va_start(values, format);
    std::vsnprintf(w->text[w->count], warning_text_size, format, values);
    va_end(values);
    w->count = w->count + 1;
}

// Names one cause for a result that is short but not empty, and returns 1 if it found one. A 0
// means either that there is nothing to report here or that the cause is unknown, which
// add_call_warnings uses to try its own explanation. That caller passes the reduced count from
// wanted_pairs as neig, so the printed target is the reduced one too.
int32_t add_shortfall_warning(call_warnings *warnings, const warning_ids &ids,
                              const analysis_info &info, int32_t neig, int32_t nconv,
                              int32_t max_passes)
{
    // An empty result is left to the caller, which has separate texts for it.
    if (nconv >= neig || nconv == 0)
        return 0;
    // The first matching cause wins: the pass limit, then repeated pairs, then rejected ones. A
    // run with 2 repeats and 1 rejection therefore mentions only the repeats.
    if (info.status == status_pass_limit)
        add_warning(warnings, ids.pass_limit,
                    "Die Iteration hat ihre Grenze von %d Durchgaengen erreicht; nur %d von %d "
                    "Eigenpaaren sind konvergiert.",
                    static_cast<int>(max_passes), static_cast<int>(nconv),
                    static_cast<int>(neig));
    /* Some computed pairs repeated an earlier one and were dropped. */
    else if (info.repeats > 0)
        add_warning(warnings, ids.fewer_modes,
                    "Nur %d von %d Eigenpaaren gefunden: %d berechnete Paare wiederholten ein "
                    "frueheres (Vektor nicht M-orthogonal zu dessen Vektor) und wurden "
                    "verworfen; die Massen spannen zu viele Groessenordnungen?",
                    static_cast<int>(nconv), static_cast<int>(neig),
                    static_cast<int>(info.repeats));
    /* Some computed pairs failed their residual test and were dropped. */
    else if (info.rejected > 0)
        add_warning(warnings, ids.fewer_modes,
                    "Nur %d von %d Eigenpaaren gefunden: %d berechnete Paare wurden verworfen, "
                    "weil ihr Rueckwaertsfehler die Schranke %.3g ueberschreitet "
                    "(Massenmatrix singulaer oder nicht positiv definit?).",
                    static_cast<int>(nconv), static_cast<int>(neig),
                    static_cast<int>(info.rejected), info.residual_limit);
    else
        return 0;
    return 1;
}

// Depends on the status alone and not on how many pairs were returned, so even a complete result
// can receive this warning. The three statuses exclude one another; any other status adds nothing.
void add_sturm_warning(call_warnings *warnings, const warning_ids &ids,
                       const analysis_info &info)
{
    if (info.status == status_sturm_mismatch)
        add_warning(warnings, ids.sturm,
                    "Die Sturm-Pruefung bei %.9g zaehlt %d Eigenwerte darunter, mehr als "
                    "gefunden: ein Eigenpaar fehlt.",
                    info.sturm_shift, static_cast<int>(info.sturm));
    else if (info.status == status_sturm_surplus)
        add_warning(warnings, ids.sturm,
                    "Die Sturm-Pruefung bei %.9g zaehlt nur %d Eigenwerte darunter, weniger "
                    "als gefunden: ein gefundenes Paar ist dort kein eigener Eigenwert "
                    "(doppelt gefunden?).",
                    info.sturm_shift, static_cast<int>(info.sturm));
    else if (info.status == status_sturm_unchecked)
        add_warning(warnings, ids.sturm,
                    "Die Sturm-Pruefung konnte wegen zu kleiner Pivots nicht ausgefuehrt "
                    "werden; die Paare erfuellen ihre Residuenschranke, ob eines fehlt, ist "
                    "unbekannt.");
}

// Composes the list in a fixed order: the reason for missing pairs, the Sturm result, the limits
// set by the size of the system, and last the capped window. One call can add several of them.
void add_call_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, const refusal_place &where, const analysis_options &opt)
{
    // Shortfalls are measured against this count, while the texts on the system's limits below
    // print the original neig.
    const int32_t wanted = wanted_pairs(info, neig, opt);
    // If the window is known to be empty, wanted is 0 and neither branch warns, since finding
    // nothing is then the right answer. In the else branch add_shortfall_warning must be called
    // first in the condition: it adds its own warning as a side effect, and the vanished-vectors
    // text follows only when it returns 0.
    if (nconv < wanted && nconv == 0)
        add_no_modes(warnings, info, where, opt);
    /* Settled with fewer vectors than asked, than free DOFs and than DOFs
     * with mass: the M-orthonormalisation removed some. */
    else if (!add_shortfall_warning(warnings, ids_torvak_s, info, wanted, nconv,
                                    opt.max_passes) &&
             nconv < wanted && nconv < info.nred && nconv < info.nmass &&
             (info.status == status_converged || info.status == status_sturm_mismatch ||
              info.status == status_sturm_surplus || info.status == status_sturm_unchecked))
        add_warning(warnings, id_fewer_modes,
                    "Nur %d von %d Eigenpaaren gefunden: Vektoren sind bei der "
                    "M-Orthonormierung verschwunden; die Massenmatrix ist an den freien "
                    "Freiheitsgraden singulaer oder nicht positiv definit (Freiheitsgrade ohne "
                    "Masse, negative Massen?).",
                    static_cast<int>(nconv), static_cast<int>(wanted));
    add_sturm_warning(warnings, ids_torvak_s, info);
    // At most one limit is reported, the one from mass first because it is the tighter. With nred
    // = 8, nmass = 3 and wanted = 5 the text speaks of 3 finite pairs; with nmass = nred = 4 and
    // wanted = 6 the free DOFs are the limit instead. The cases with a count of 1 exist for the
    // German singular. With nred = 0 no branch applies.
    if (info.nmass > 0 && info.nmass < info.nred && wanted > info.nmass && info.nmass == 1)
        add_warning(
            warnings, id_fewer_modes,
            "Nur ein freier Freiheitsgrad traegt Masse; das System hat damit hoechstens "
            "ein endliches Eigenpaar (neig = %d).",
            static_cast<int>(neig));
    else if (info.nmass > 0 && info.nmass < info.nred && wanted > info.nmass)
        add_warning(warnings, id_fewer_modes,
                    "Nur %d der %d freien Freiheitsgrade tragen Masse; das System hat damit "
                    "hoechstens %d endliche Eigenpaare (neig = %d).",
                    static_cast<int>(info.nmass), static_cast<int>(info.nred),
                    static_cast<int>(info.nmass), static_cast<int>(neig));
    else if (wanted > info.nred && info.nred == 1)
        add_warning(warnings, id_fewer_modes,
                    "Das System hat nur einen freien Freiheitsgrad und damit hoechstens ein "
                    "Eigenpaar (neig = %d).",
                    static_cast<int>(neig));
    else if (wanted > info.nred && info.nred > 1)
        add_warning(warnings, id_fewer_modes,
                    "Das System hat nur %d freie Freiheitsgrade und damit hoechstens so viele "
                    "Eigenpaare (neig = %d).",
                    static_cast<int>(info.nred), static_cast<int>(neig));
    /* Last: the list is full before it would push out a reason why pairs
     * are missing. */
    add_capped_warning(warnings, info, neig, nconv, opt);
}

/* ---- elements left out of the assembly ---------------------------------- */

namespace {

const char id_element_skipped[] = "torvak_s:elementSkipped";

/* Why an element of type code took no part, into reason (size bytes). */
void skip_reason(char *reason, size_t size, int32_t code, int32_t ncoor, int32_t ndof,
                 int32_t nenode, int32_t nepar)
{
    switch (code) {
    // Code 0 stands for no matching type, so the four counts that were tried are printed instead
    // of a type number.
    case 0:
        std::snprintf(reason, size,
                      "kein Elementtyp passt zu ncoor = %d, ndof = %d, nenode = %d, nepar = %d",
                      static_cast<int>(ncoor), static_cast<int>(ndof), static_cast<int>(nenode),
                      static_cast<int>(nepar));
        break;
    // These types share one reason, a length below min_element_length, and the limit is printed
    // with it. A new type without a case here falls to the general text under default.
    case type_plane_truss:
    case type_space_truss:
    case type_beam:
    case type_foundation_beam:
    case type_beam_mass:
    case type_plane_frame:
    case type_plane_frame_mass:
    case type_space_frame:
        std::snprintf(reason, size, "Elementtyp %d, Laenge unter %g", static_cast<int>(code),
                      min_element_length);
        break;
    case type_plane_triangle:
        std::snprintf(reason, size, "Elementtyp %d, Flaeche nahezu null oder nu = 1",
                      static_cast<int>(code));
        break;
    case type_scalar_triangle:
        std::snprintf(reason, size, "Elementtyp %d, Flaeche nahezu null",
                      static_cast<int>(code));
        break;
    default:
        std::snprintf(reason, size, "Elementtyp %d, von seiner Elementroutine abgelehnt",
                      static_cast<int>(code));
        break;
    }
}

#if defined(__GNUC__)
// Lets the compiler check the calls: parameter 3 is the format and its values start at parameter
// 4.
__attribute__((format(printf, 3, 4)))
#endif
void append(char *text, size_t *used, const char *format, ...)
{
    // The buffer behind text must have warning_text_size bytes, as the size is not passed. *used
    // is the offset of the terminating null and stays at most warning_text_size - 1; at that value
    // there is no room left and the call does nothing.
    if (*used + 1 >= warning_text_size)
        return;
    va_list values;
    va_start(values, format);
    int n = std::vsnprintf(text + *used, warning_text_size - *used, format, values);
    va_end(values);
    // vsnprintf returns the length the whole piece would have had, even when it was cut. With 10
    // bytes left and n = 25 the plain sum would point past the buffer, so *used is held at the
    // last byte. A negative n, an encoding error, leaves it unchanged.
    if (n > 0)
        *used = *used + static_cast<size_t>(n) < warning_text_size
                    ? *used + static_cast<size_t>(n)
                    : warning_text_size - 1;
}

} // namespace

// Builds one sentence for the skipped elements, so that however many there are they take a single
// place in the warning list. Elements 4 and 7 of one type and 9 of another give "Element 4,
// Element 7 (reason) und Element 9 (reason)" after the total.
void add_skip_warning(call_warnings *warnings, const assembly_skips &skipped, int32_t ncoor,
                      int32_t ndof, int32_t nenode, int32_t nepar)
{
    if (skipped.count <= 0)
        return;
    // skipped.count is the full number, but element and type are read only up to skips_listed
    // entries.
    const int32_t listed = skipped.count < skips_listed ? skipped.count : skips_listed;
    char text[warning_text_size] = "";
    char reason[160];
    size_t used = 0;
    if (skipped.count == 1)
        append(text, &used, "Element %d wird nicht verwendet",
               static_cast<int>(skipped.element[0]));
    else
        append(text, &used,
               "%d Elemente werden nicht verwendet: ", static_cast<int>(skipped.count));
    /* Listed elements of one type share the reason after the last of them. */
    for (int32_t i = 0; i < listed; i++) {
        // " und " joins the last element only when the list is complete; if more were skipped, a
        // comma is used and " und weitere" closes the list after the loop.
        if (skipped.count > 1)
            append(text, &used, "%sElement %d",
                   i == 0 ? "" : (i == listed - 1 && listed == skipped.count ? " und " : ", "),
                   static_cast<int>(skipped.element[i]));
        // The test for the last listed element comes first so that type[i + 1] is not read beyond
        // the list. Only neighbours are compared: types A, B, A print the reason for A twice.
        if (i == listed - 1 || skipped.type[i + 1] != skipped.type[i]) {
            skip_reason(reason, sizeof reason, skipped.type[i], ncoor, ndof, nenode, nepar);
            append(text, &used, " (%s)", reason);
        }
    }
    if (skipped.count > listed)
        append(text, &used, " und weitere");
    append(text, &used, "%s",
           skipped.count == 1 ? "; es traegt nichts zu K und M bei."
                              : "; sie tragen nichts zu K und M bei.");
    // The finished text is passed as a value, not as the format, so that a percent sign in it
    // would not be interpreted.
    add_warning(warnings, id_element_skipped, "%s", text);
}

} // namespace torvak
