/*
 * Pins down which warnings the gateway adds to a call_warnings list and in what order, mostly word
 * for word in German. No analysis runs here: each test fills an analysis_info or assembly_skips by
 * hand, passes it to add_call_warnings or add_skip_warning, and compares ids and texts with a
 * table of cases. The two functions append behind the entries already counted in the list and stop
 * at max_warnings, so order decides what a nearly full list keeps. A reworded message has to be
 * changed in these tables too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gateway/gateway.h"

using namespace torvak;

namespace {

// In the cases below no_modes appears just where nconv is 0, and pass_limit where some pairs
// converged before the limit. fewer_modes can stand alone, follow either of them, or appear twice
// in one call with different texts.
const std::string no_modes = "torvak_s:noModes";
const std::string pass_limit = "torvak_s:passLimit";
const std::string fewer_modes = "torvak_s:fewerModes";
// Common start of the no_modes texts; the reason for finding nothing is appended to it.
const std::string head = "Keine Eigenpaare gefunden: ";

// The id is compared whole; only the text may be shortened.
struct expected_warning {
    std::string id;
    std::string text; /* the whole text, or its start when it ends in "…" */
};

// neig is the number of pairs wanted, nconv the number found and nred the number of free DOFs. An
// empty warnings list demands that nothing is added, which is checked as strictly as a text.
struct warning_case {
    const char *what;
    int32_t status, neig, nconv, nred;
    std::vector<expected_warning> warnings;
};

/* w holds the expected warnings in order; a text ending in "…" gives only
 * the start of the warning's text. */
void expect_warnings(const call_warnings &w, const std::vector<expected_warning> &expected)
{
    // Stops before expected is indexed past its end. ASSERT leaves only this helper, so the
    // calling test still goes on to its next case.
    ASSERT_EQ(w.count, static_cast<int32_t>(expected.size()));
    for (int32_t k = 0; k < w.count; k++) {
        const expected_warning &e = expected[k];
        EXPECT_EQ(w.id[k], e.id) << k;
        const std::string got = w.text[k];
        // The ellipsis is one character but three bytes in UTF-8, hence size() below instead of 1.
        const std::string ellipsis = "…";
        // The size test keeps the unsigned subtraction from wrapping on texts shorter than the
        // ellipsis, such as an empty one. A text consisting of nothing but the ellipsis is
        // compared whole.
        if (e.text.size() > ellipsis.size() &&
            e.text.compare(e.text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
            const std::string start = e.text.substr(0, e.text.size() - ellipsis.size());
            // substr clamps its length, so a warning shorter than the expected start shows up as a
            // mismatch and not as an exception.
            EXPECT_EQ(got.substr(0, start.size()), start) << k;
        } else {
            EXPECT_EQ(got, e.text) << k;
        }
    }
}

/* The settings of every case below: a limit of 40 passes. */
analysis_options limited(int32_t passes)
{
    // Starting from the defaults leaves max_passes as the only setting that differs.
    analysis_options o = analysis_defaults;
    o.max_passes = passes;
    return o;
}
// The 40 is printed in the pass limit texts, so changing it means changing those too. Tests that
// need free or a window alter a copy.
const analysis_options limit = limited(40);

// A status alone does not decide: reaching the pass limit with 2 of 2 pairs found gives no
// warning, with 1 of 3 it gives pass_limit, and with 0 of 3 no_modes.
TEST(CallWarnings, WhichWarningsForHowTheAnalysisEnded)
{
    // Fits only cases with nred = 3 and neig = 5, since both numbers are part of the text.
    const std::string fewer_3_of_5 = "Das System hat nur 3 freie Freiheitsgrade und damit "
                                     "hoechstens so viele Eigenpaare (neig = 5).";
    // Begins with a space because the cases put the counts before it, as in "Nur 1 von 3".
    const std::string lost = " Eigenpaaren gefunden: Vektoren sind bei der M-Orthonormierung "
                             "verschwunden; die Massenmatrix ist an den freien Freiheitsgraden "
                             "singulaer oder nicht positiv definit (Freiheitsgrade ohne Masse, "
                             "negative Massen?).";
    // The reason for missing pairs comes first, the bound set by the free DOFs second. With neig =
    // 5 and nred = 3 at most 3 pairs exist: finding 3 leaves only the bound to tell, while finding
    // 1 gives both warnings. The counts in the first text still refer to neig, so it reads 1 of 5,
    // not 1 of 3.
    const warning_case cases[] = {
        {"all found", status_converged, 2, 2, 6, {}},
        {"none wanted", status_no_vectors, 0, 0, 6, {}},
        {"all found at the pass limit", status_pass_limit, 2, 2, 6, {}},
        {"some found at the pass limit", status_pass_limit, 3, 1, 6,
         {{pass_limit, "Die Iteration hat ihre Grenze von 40 Durchgaengen erreicht; nur 1 von 3 "
                       "Eigenpaaren sind konvergiert."}}},
        {"none found at the pass limit", status_pass_limit, 3, 0, 6,
         {{no_modes, head + "die Iteration hat ihre Grenze von 40 Durchgaengen erreicht, bevor ein "
                            "Eigenwert konvergierte."}}},
        {"more wanted than free DOFs, all found", status_converged, 5, 3, 3,
         {{fewer_modes, fewer_3_of_5}}},
        {"more wanted than free DOFs, cut by the limit", status_pass_limit, 5, 2, 3,
         {{pass_limit, "Die Iteration hat ihre Grenze von 40 Durchgaengen erreicht; nur 2 von 5 "
                       "Eigenpaaren sind konvergiert."},
          {fewer_modes, fewer_3_of_5}}},
        {"more wanted than free DOFs, none found", status_vectors_lost, 5, 0, 3,
         {{no_modes, head + "alle Vektoren sind bei der M-Orthonormierung verschwunden; die "
                            "Massenmatrix ist an den freien Freiheitsgraden null (fehlen Massen?)."},
          {fewer_modes, fewer_3_of_5}}},
        {"vectors removed, the others settled", status_converged, 3, 1, 6,
         {{fewer_modes, "Nur 1 von 3" + lost}}},
        {"vectors removed, more wanted than free DOFs", status_converged, 5, 1, 3,
         {{fewer_modes, "Nur 1 von 5" + lost}, {fewer_modes, fewer_3_of_5}}},
        {"every DOF supported", status_no_free_dof, 2, 0, 0,
         {{no_modes, head + "alle Freiheitsgrade sind gelagert."}}},
        {"no memory", status_no_memory, 2, 0, 6,
         {{no_modes, head + "nicht genuegend Speicher fuer K und M oder den Loeser."}}},
        {"assembly failed", status_assembly_failed, 2, 0, 6,
         {{no_modes, head + "nicht genuegend Speicher fuer die Elementmatrizen."}}},
        {"vectors lost", status_vectors_lost, 2, 0, 6,
         {{no_modes, head + "alle Vektoren sind bei der M-Orthonormierung verschwunden; die "
                            "Massenmatrix ist an den freien Freiheitsgraden null (fehlen Massen?)."}}},
        {"refused", status_not_positive_definite, 2, 0, 6,
         {{no_modes, head + "die Systemsteifigkeitsmatrix ist nicht positiv definit, …"}}},
        {"overflow", status_overflow, 2, 0, 6,
         {{no_modes, head + "die Zahlen des Loesers haben den Bereich der doppelten Genauigkeit "
                            "verlassen (Steifigkeiten, Federn oder Massen ueber sehr viele "
                            "Groessenordnungen?)."}}},
    };
    for (const warning_case &c : cases) {
        // The comparisons sit in a helper shared by the cases, so a failure there would not tell
        // which case it belongs to without this.
        SCOPED_TRACE(c.what);
        analysis_info info = {};
        info.status = c.status;
        info.nred = c.nred;
        // With mass on as many DOFs as are free, the bound is worded by free DOFs. An nmass below
        // nred selects the other wording, tested in MassCarriersAndRejectedPairs.
        info.nmass = c.nred;
        // Rows count from 0 here and -1 means none was refused; the place handed over beside it
        // counts from 1.
        info.refused_row = c.status == status_not_positive_definite ? 0 : -1;
        const refusal_place where = {1, 1, 1};
        call_warnings w = {};
        // The place goes along in every case but matters only for the refusal, whose text is cut
        // at the ellipsis before the place is named.
        add_call_warnings(&w, info, c.neig, c.nconv, where, limit);
        expect_warnings(w, c.warnings);
    }
}

/* Fewer DOFs with mass than free DOFs bound the pairs instead, and pairs
 * dropped by their backward error are told with the bound. */
TEST(CallWarnings, MassCarriersAndRejectedPairs)
{
    struct mass_case {
        const char *what;
        int32_t status, neig, nconv, nred, nmass, rejected;
        std::vector<expected_warning> warnings;
    };
    // The 2 and the 0.0001 are fixed in this text, so a case using it needs rejected = 2 and the
    // residual limit set in the loop.
    const std::string dropped = " Eigenpaaren gefunden: 2 berechnete Paare wurden verworfen, weil "
                                "ihr Rueckwaertsfehler die Schranke 0.0001 ueberschreitet "
                                "(Massenmatrix singulaer oder nicht positiv definit?).";
    // Only the tighter bound is told: with neig = 9, 6 free DOFs and 3 with mass, the text speaks
    // of 3. Dropped pairs are a reason of their own and come before the bound, as with neig = 5,
    // where 1 found and 2 dropped make up the 3 possible. With neig = 3 and nmass = 3 the bound is
    // not exceeded and only the dropped pairs are told. A single DOF with mass has its own
    // singular wording.
    const mass_case cases[] = {
        {"within the mass count", status_converged, 2, 2, 6, 2, 0, {}},
        {"one DOF with mass", status_converged, 5, 1, 6, 1, 0,
         {{fewer_modes, "Nur ein freier Freiheitsgrad traegt Masse; das System hat damit "
                        "hoechstens ein endliches Eigenpaar (neig = 5)."}}},
        {"more wanted than DOFs with mass and than free DOFs", status_converged, 9, 3, 6, 3, 0,
         {{fewer_modes, "Nur 3 der 6 freien Freiheitsgrade tragen Masse; das System hat damit "
                        "hoechstens 3 endliche Eigenpaare (neig = 9)."}}},
        {"pairs dropped", status_converged, 3, 1, 6, 3, 2,
         {{fewer_modes, "Nur 1 von 3" + dropped}}},
        {"pairs dropped beyond the mass count", status_converged, 5, 1, 6, 3, 2,
         {{fewer_modes, "Nur 1 von 5" + dropped},
          {fewer_modes, "Nur 3 der 6 freien Freiheitsgrade tragen Masse; das System hat damit "
                        "hoechstens 3 endliche Eigenpaare (neig = 5)."}}},
        {"every pair dropped", status_rejected, 2, 0, 6, 6, 2,
         {{no_modes, head + "keines der 2 berechneten Paare erfuellt die Residuenschranke 0.0001 "
                            "(Rueckwaertsfehler); die Massenmatrix ist singulaer oder nicht "
                            "positiv definit (Freiheitsgrade ohne Masse, negative Massen?)."}}},
    };
    for (const mass_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_info info = {};
        info.status = c.status;
        info.nred = c.nred;
        info.nmass = c.nmass;
        info.rejected = c.rejected;
        // Printed as 0.0001 in the texts above.
        info.residual_limit = 1e-4;
        call_warnings w = {};
        // No case here is a refusal, so the zero place must not show up in a text.
        add_call_warnings(&w, info, c.neig, c.nconv, refusal_place{0, 0, 0}, limit);
        expect_warnings(w, c.warnings);
    }
}

/* Each outcome of the Sturm check has its own text: a mode missing, a pair
 * too many, no count made. */
TEST(CallWarnings, EachSturmOutcomeSaysWhatItMeans)
{
    // The three outcomes share this id; only the text tells them apart.
    const char *sturm = "torvak_s:sturm";
    struct sturm_case {
        int32_t status, count;
        std::string text;
    };
    // Each count is judged against the 5 pairs the loop reports as found: 7 is more, so a mode is
    // missing, and 4 is less, so one pair is surplus. The -1 stands for no count, and that text
    // names neither count nor shift.
    const sturm_case cases[] = {
        {status_sturm_mismatch, 7,
         "Die Sturm-Pruefung bei 12.5 zaehlt 7 Eigenwerte darunter, mehr als gefunden: ein "
         "Eigenpaar fehlt."},
        {status_sturm_surplus, 4,
         "Die Sturm-Pruefung bei 12.5 zaehlt nur 4 Eigenwerte darunter, weniger als gefunden: "
         "ein gefundenes Paar ist dort kein eigener Eigenwert (doppelt gefunden?)."},
        {status_sturm_unchecked, -1,
         "Die Sturm-Pruefung konnte wegen zu kleiner Pivots nicht ausgefuehrt werden; die Paare "
         "erfuellen ihre Residuenschranke, ob eines fehlt, ist unbekannt."},
    };
    for (const sturm_case &c : cases) {
        SCOPED_TRACE(c.status);
        analysis_info info = {};
        info.status = c.status;
        // Well above the 5 pairs wanted, so no warning about a bound joins the one under test.
        info.nred = info.nmass = 20;
        info.sturm = c.count;
        info.sturm_shift = 12.5;
        call_warnings w = {};
        add_call_warnings(&w, info, 5, 5, refusal_place{0, 0, 0}, limit);
        expect_warnings(w, {{sturm, c.text}});
    }
}

/* The refused row is told with the node and the node's DOF it stands for,
 * as locate_refusal places them. */
TEST(CallWarnings, RefusalNamesRowNodeDofAndPivot)
{
    // place holds row, node and DOF of the node, each counted from 1: {5, 3, 2} is row 5, node 3,
    // DOF 2. where must end in a period, because the check with free = true cuts off its last
    // character.
    struct refusal_case {
        refusal_place place;
        double pivot;
        const char *where;
    };
    // Pivots are printed with six significant digits, so -0.0123456789 becomes -0.0123457, and an
    // exact zero prints as plain 0.
    const refusal_case cases[] = {
        {{5, 3, 2}, -0.0123456789,
         "Zeile 5 des reduzierten Systems (Knoten 3, Freiheitsgrad 2) hat den Pivot -0.0123457."},
        {{1, 1, 1}, 0.0, "Zeile 1 des reduzierten Systems (Knoten 1, Freiheitsgrad 1) hat den Pivot 0."},
        {{10, 2, 6}, 2.5e-12,
         "Zeile 10 des reduzierten Systems (Knoten 2, Freiheitsgrad 6) hat den Pivot 2.5e-12."},
        /* the widest numbers: the text still ends in full */
        {{2147483647, 2147483647, 9}, -1.23456789e-300,
         "Zeile 2147483647 des reduzierten Systems (Knoten 2147483647, Freiheitsgrad 9) hat den "
         "Pivot -1.23457e-300."},
    };
    // Expected only while free is off; with free = true the advice would be pointless and the text
    // ends differently.
    const std::string free_hint = " Soll das Tragwerk frei schwingen (Starrkoerperbewegungen "
                                  "gewollt), rechnet die Option free = true mit dem singulaeren "
                                  "K.";
    for (const refusal_case &c : cases) {
        SCOPED_TRACE(c.where);
        analysis_info info = {};
        info.status = status_not_positive_definite;
        // The 2 pairs wanted lie below this, so the refusal stands alone. nmass stays 0 and must
        // not bring a second warning either.
        info.nred = 20;
        // Stays 0 although the texts expect rows such as 5 and 10: the row printed has to come
        // from the place, not from this field.
        info.refused_row = 0;
        info.pivot = c.pivot;
        call_warnings w = {};
        add_call_warnings(&w, info, 2, 0, c.place, limit);
        ASSERT_EQ(w.count, 1);
        EXPECT_EQ(w.id[0], no_modes);
        const std::string text = w.text[0];
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(text.rfind(head + "die Systemsteifigkeitsmatrix ist nicht positiv definit, " +
                                 c.where,
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("Moegliche Ursachen: ein Mechanismus"), std::string::npos) << text;
        // The causes between place and hint are checked only by their opening words; the hint has
        // to close the text, so one cut short fails here.
        EXPECT_EQ(text.substr(text.size() - free_hint.size()), free_hint) << text;
        /* with free = true the refusal of K - sigma*M at the same place */
        analysis_options free = limit;
        free.free_modes = 1;
        call_warnings f = {};
        add_call_warnings(&f, info, 2, 0, c.place, free);
        ASSERT_EQ(f.count, 1);
        const std::string shifted = f.text[0];
        // With free = true the sentence goes on after the pivot with a colon, where the plain text
        // has its period.
        const std::string place(c.where, std::strlen(c.where) - 1); /* without its "." */
        EXPECT_NE(shifted.find(place + ": K ist nicht positiv semidefinit"), std::string::npos)
            << shifted;
        // 12 is the length of the expected ending.
        EXPECT_EQ(shifted.substr(shifted.size() - 12), "ohne Masse).") << shifted;
    }
}

/* With free = true a refused K − σ·M says what K must be instead; a window
 * bounds the pairs wanted by its count, and one that held more than neig
 * pairs is told last, after the reasons for missing pairs. */
TEST(CallWarnings, FreeAndWindow)
{
    const std::string capped = "torvak_s:rangeCapped", sturm = "torvak_s:sturm";
    const double inf = std::numeric_limits<double>::infinity();
    // below_lo and below_hi count the eigenvalues below each end of the window, and in_window is
    // their difference: 3 and 15 give 12. A -1 marks a count that was not made, or an in_window
    // that is unknown because the window has no upper end.
    struct spectrum_case {
        const char *what;
        int32_t status, neig, nconv, free;
        double lo, hi; /* hi 0: no window */
        int32_t below_lo, below_hi, in_window, capped;
        std::vector<expected_warning> warnings;
    };
    // A window lowers the number of pairs to expect: with neig = 10 and 3 in the window, finding 3
    // is complete, and stopping at 1 reads "1 von 3". An empty window with no pairs gives no
    // warning at all. Up to Inf the 20 DOFs with mass decide: 3 below and 5 found make 8, so more
    // lie above and the cap is told, whereas 15 and 5 make 20 and nothing is left.
    const spectrum_case cases[] = {
        {"free, K - sigma*M refused", status_not_positive_definite, 3, 0, 1, 0, 0, -1, -1, -1, 0,
         {{no_modes, head + "K - sigma*M ist auch bei der negativen Verschiebung sigma der Option "
                            "free = true nicht positiv definit, Zeile 5 des reduzierten Systems "
                            "(Knoten 3, Freiheitsgrad 2) hat den Pivot -0.25: K ist nicht "
                            "positiv semidefinit (ein negativer Steifigkeitsparameter, ein falsch "
                            "geordnetes Element?), oder K und M haben eine gemeinsame "
                            "Nullrichtung (ein Freiheitsgrad ohne Steifigkeit und ohne Masse)."}}},
        {"free, all found", status_converged, 3, 3, 1, 0, 0, -1, -1, -1, 0, {}},
        {"a window holding fewer than neig", status_converged, 10, 3, 0, 1, 4, 2, 5, 3, 0, {}},
        {"an empty window", status_converged, 10, 0, 0, 1, 4, 4, 4, 0, 0, {}},
        {"a window up to Inf holding fewer than neig", status_converged, 10, 4, 0, 2, inf, 1, 5,
         -1, 0, {}},
        {"a window holding more than neig", status_converged, 5, 5, 0, 2, 50, 3, 15, 12, 1,
         {{capped, "Im Bereich 2 bis 50 rad/s liegen 12 Eigenfrequenzen, mehr als neig = 5: "
                   "berechnet werden nur die 5 niedrigsten davon."}}},
        {"a window up to Inf holding more than neig", status_converged, 5, 5, 1, 0.5, inf, 2, 7,
         -1, 1,
         {{capped, "Ab 0.5 rad/s liegen mehr als neig = 5 Eigenfrequenzen: berechnet werden nur "
                   "die 5 niedrigsten davon."}}},
        /* without an upper end: more DOFs with mass (20) than pairs below wlo and found */
        {"a window up to Inf, neig found, more above", status_converged, 5, 5, 0, 2, inf, 3, 8,
         -1, 0,
         {{capped, "Ab 2 rad/s liegen mehr als neig = 5 Eigenfrequenzen: berechnet werden nur die "
                   "5 niedrigsten davon."}}},
        {"a window up to Inf holding exactly neig", status_converged, 5, 5, 0, 2, inf, 15, 20, -1,
         0, {}},
        {"a window cut short by the pass limit", status_pass_limit, 10, 1, 0, 1, 4, 2, 5, 3, 0,
         {{pass_limit, "Die Iteration hat ihre Grenze von 40 Durchgaengen erreicht; nur 1 von 3 "
                       "Eigenpaaren sind konvergiert."}}},
        {"a mode of a capped window missing", status_sturm_mismatch, 5, 5, 0, 2, 50, 3, 15, 12, 1,
         {{sturm, "Die Sturm-Pruefung bei 12.5 zaehlt 7 Eigenwerte darunter, mehr als gefunden: "
                  "ein Eigenpaar fehlt."},
          {capped, "Im Bereich 2 bis 50 rad/s liegen 12 Eigenfrequenzen, mehr als neig = 5: "
                   "berechnet werden nur die 5 niedrigsten davon."}}},
        {"a window not counted: K refused", status_not_positive_definite, 3, 0, 0, 1, 4, -1, -1,
         -1, 0, {{no_modes, head + "die Systemsteifigkeitsmatrix ist nicht positiv definit, …"}}},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_options opt = limit;
        opt.free_modes = c.free;
        // An infinite upper end also counts as a window; only hi = 0 switches it off.
        opt.windowed = c.hi > 0 ? 1 : 0;
        opt.range_lo = c.lo;
        opt.range_hi = c.hi;
        analysis_info info = {};
        info.status = c.status;
        info.nred = info.nmass = 20;
        // Row 4 counted from 0 is the row 5 of the place passed below.
        info.refused_row = c.status == status_not_positive_definite ? 4 : -1;
        info.pivot = -0.25;
        // Pivot, count and shift are set for every case, though only the refusal and the Sturm
        // mismatch print them. The other cases thereby show that they do not leak into unrelated
        // texts.
        info.sturm = 7;
        info.sturm_shift = 12.5;
        info.window_count[0] = c.below_lo;
        info.window_count[1] = c.below_hi;
        info.window_modes = c.in_window;
        info.capped = c.capped;
        call_warnings w = {};
        add_call_warnings(&w, info, c.neig, c.nconv, refusal_place{5, 3, 2}, opt);
        expect_warnings(w, c.warnings);
    }
    /* the window's warning comes after the others: a full list drops it */
    analysis_info info = {};
    info.status = status_sturm_mismatch;
    info.nred = info.nmass = 20;
    // Together with the mismatch status this makes two warnings due.
    info.capped = 1;
    info.window_modes = 12;
    analysis_options opt = limit;
    opt.windowed = 1;
    opt.range_hi = 50;
    call_warnings w = {};
    // Leaves a single free slot. The earlier entries stay blank, as only the last one is looked
    // at.
    w.count = max_warnings - 1;
    add_call_warnings(&w, info, 5, 5, refusal_place{0, 0, 0}, opt);
    ASSERT_EQ(w.count, max_warnings);
    // The Sturm warning takes the slot, so a missing mode is still reported when the list runs
    // full.
    EXPECT_EQ(w.id[max_warnings - 1], sturm);
}

/* The skip warning names the listed elements, each run of one type with its
 * reason after its last element, and tells whether more were left out. */
TEST(CallWarnings, SkippedElementsAreNamedWithTheirReason)
{
    const std::string id = "torvak_s:elementSkipped";
    // Singular and plural endings; the cases append the one that suits the number of elements.
    const std::string one = "; es traegt nichts zu K und M bei.";
    const std::string more = "; sie tragen nichts zu K und M bei.";
    struct skip_case {
        const char *what;
        assembly_skips skipped;
        std::string text; /* "" when there is no warning */
    };
    // Each record holds the total, up to three element numbers and their types, with 0 in unused
    // slots. Type 0 on a listed element means that no type fits. In {1, 5, 6} with types {999,
    // 2036, 2036}, element 1 gets its reason at once, while 5 and 6 are joined and share one. A
    // total of 12 with three listed ends in "und weitere". The widest case uses three different
    // types, so that three reasons are written.
    const skip_case cases[] = {
        {"none", {0, {0, 0, 0}, {0, 0, 0}}, ""},
        {"one of zero length", {1, {7, 0, 0}, {120, 0, 0}},
         "Element 7 wird nicht verwendet (Elementtyp 120, Laenge unter 1e-08)" + one},
        {"two triangles", {2, {4, 9, 0}, {1036, 1036, 0}},
         "2 Elemente werden nicht verwendet: Element 4 und Element 9 (Elementtyp 1036, Flaeche "
         "nahezu null oder nu = 1)" + more},
        {"no type fits, more than listed", {12, {1, 2, 3}, {0, 0, 0}},
         "12 Elemente werden nicht verwendet: Element 1, Element 2, Element 3 (kein Elementtyp "
         "passt zu ncoor = 2, ndof = 3, nenode = 2, nepar = 5) und weitere" + more},
        {"two types", {3, {1, 5, 6}, {999, 2036, 2036}},
         "3 Elemente werden nicht verwendet: Element 1 (Elementtyp 999, von seiner "
         "Elementroutine abgelehnt), Element 5 und Element 6 (Elementtyp 2036, Flaeche nahezu "
         "null)" + more},
        /* the longest text: three reasons of the widest numbers still ends in full */
        {"widest numbers",
         {2147483647, {2147483647, 2147483646, 2147483645}, {-2147483647, 0, -2147483646}},
         "2147483647 Elemente werden nicht verwendet: Element 2147483647 (Elementtyp "
         "-2147483647, von seiner Elementroutine abgelehnt), Element 2147483646 (kein "
         "Elementtyp passt zu ncoor = 2, ndof = 3, nenode = 2, nepar = 5), Element 2147483645 "
         "(Elementtyp -2147483646, von seiner Elementroutine abgelehnt) und weitere" + more},
    };
    for (const skip_case &c : cases) {
        SCOPED_TRACE(c.what);
        call_warnings w = {};
        // These are ncoor, ndof, nenode and nepar in the order the text prints them; they appear
        // only when no type fits.
        add_skip_warning(&w, c.skipped, 2, 3, 2, 5);
        ASSERT_EQ(w.count, c.text.empty() ? 0 : 1);
        // Without a warning there is no first entry to compare.
        if (w.count == 1) {
            EXPECT_EQ(w.id[0], id);
            EXPECT_EQ(w.text[0], c.text);
        }
    }
    /* a full list takes nothing more */
    call_warnings w = {};
    w.count = max_warnings;
    // Case 1 gives a warning when there is room, so the unchanged count is due to the full list
    // alone.
    add_skip_warning(&w, cases[1].skipped, 2, 3, 2, 5);
    EXPECT_EQ(w.count, max_warnings);
}

// Both calls have two warnings to add, since 2 of 5 pairs were found at the limit and only 3 DOFs
// are free. The count goes from 1 to 3, and the second call would take it to 5. The last check
// therefore needs max_warnings to be 5 at most; a longer list would call for more rounds here.
TEST(CallWarnings, AddsAfterTheWarningsAlreadyThere)
{
    analysis_info info = {};
    info.status = status_pass_limit;
    info.nred = 3;
    call_warnings w = {};
    // The entry is counted as well as filled in: new warnings go in at index count, and with a
    // count of 0 this one would be overwritten.
    w.count = 1;
    w.id[0] = "earlier";
    add_call_warnings(&w, info, 5, 2, refusal_place{0, 0, 0}, limit);
    ASSERT_EQ(w.count, 3);
    EXPECT_STREQ(w.id[0], "earlier");
    EXPECT_EQ(w.id[1], pass_limit);
    EXPECT_EQ(w.id[2], fewer_modes);
    /* full: nothing more is added */
    add_call_warnings(&w, info, 5, 2, refusal_place{0, 0, 0}, limit);
    EXPECT_EQ(w.count, max_warnings);
}

} // namespace
