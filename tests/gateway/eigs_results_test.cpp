/* torvak_eigs's second half: eigs_results (outputs, info, release), its
 * warnings (add_eigs_warnings) and its options (read_eigs_options). */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"
#include "support/capture.h"
#include "support/plain_results.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* A pencil read by read_matrices from full matrices given row by row. */
eigs_pencil pencil_of(int64_t n, const std::vector<double> &K, const std::vector<double> &M,
                      int32_t k)
{
    std::vector<double> kc(n * n), mc(n * n);
    // The matrices are written row by row in the tests for reading, while the buffers handed on
    // are column-major, so entry (i, j) moves from i*n + j to j*n + i. With n = 3, K(0, 1) goes
    // from index 1 to index 3.
    for (int64_t i = 0; i < n; i++)
        for (int64_t j = 0; j < n; j++) {
            kc[j * n + i] = K[i * n + j];
            mc[j * n + i] = M[i * n + j];
        }
    const double kk = k;
    // The arguments point at kc, mc and kk, which die when this function returns, while the pencil
    // is used afterwards. The helper therefore relies on read_matrices keeping none of these
    // pointers in p.
    const eigs_arg args[3] = {{n, n, kc.data(), nullptr, nullptr, arg_ok},
                              {n, n, mc.data(), nullptr, nullptr, arg_ok},
                              {1, 1, &kk, nullptr, nullptr, arg_ok}};
    eigs_pencil p = {};
    call_error error = {nullptr, ""};
    // This has to be EXPECT, since gtest's ASSERT macros return without a value and do not compile
    // in a function that returns a pencil. After a failure the test goes on with whatever p then
    // holds.
    EXPECT_EQ(read_matrices(3, 3, args, &p, &error), 1) << error.text;
    return p;
}

// The order of the matrix is the number of values given. Only the entries i*n + i are set, so the
// result reads the same by rows and by columns.
std::vector<double> diagonal(const std::vector<double> &d)
{
    const size_t n = d.size();
    std::vector<double> a(n * n, 0.0);
    for (size_t i = 0; i < n; i++)
        a[i * n + i] = d[i];
    return a;
}

// Everything one call leaves behind, kept together so that the checks can look at it after run has
// returned. ok has no initial value and may be read only after run has set it.
struct eigs_call {
    int32_t ok;
    plain_results res;
    call_error error = {nullptr, ""};
    call_warnings warnings = {};
};

// Makes one call and stores its outcome in c. The pencil is used up: the tests expect its arrays
// to be released afterwards whether the call succeeds or not, so each call needs a new one from
// pencil_of. Without opt a null pointer is passed on.
void run(eigs_call &c, int32_t nlhs, eigs_pencil *p, const analysis_options *opt = nullptr)
{
    result_output out = c.res.sink();
    report_capture quiet; /* solve_pencil's lines, which the adapter sends nowhere */
    c.ok = eigs_results(nlhs, p, opt, &out, &c.error, &c.warnings);
}

// The reference points into c and is valid only as long as c lives.
const plain_field &field(const eigs_call &c, int32_t f) { return c.res.info[f]; }
// at(0) throws on a field without data, so a value that was never set fails the test instead of
// being read out of bounds.
double scalar_of(const eigs_call &c, int32_t f) { return field(c, f).matrix.data.at(0); }

/* K = diag(3, 1, 4, 2), M = diag(1, 1, 2, 0.5): λ = K_ii / M_ii. */
const std::vector<double> K4 = diagonal({3, 1, 4, 2}), M4 = diagonal({1, 1, 2, 0.5});

// Runs the same problem with 0 to 3 outputs asked for. Lambda is made each time, even for nlhs =
// 0, the vectors from 2 on and info from 3 on.
TEST(EigsResults, OutputsAreMadeAsFarAsAsked)
{
    /* λ = K_ii / M_ii: 3, 1, 2, 4, ascending 1, 2, 3, 4; vectors e2, e3,
     * e1, e4. */
    const double want[] = {1, 2, 3, 4};
    // Zero-based row of the one nonzero entry in each vector, in ascending order of λ: λ = 1 comes
    // from row 1, λ = 2 = 4/2 from row 2, λ = 3 from row 0. The last entry is not reached, as k is
    // 3.
    const int64_t rows_of[] = {1, 2, 0, 3};
    for (int32_t nlhs = 0; nlhs <= 3; nlhs++) {
        SCOPED_TRACE(nlhs);
        // Counted before pencil_of, so that the pencil's own allocations are part of the balance.
        // Counting after it would make a correct release look like a difference.
        const int64_t live = alloc_live_count();
        eigs_pencil p = pencil_of(4, K4, M4, 3);
        eigs_call c;
        run(c, nlhs, &p);
        ASSERT_EQ(c.ok, 1) << c.error.text;
        EXPECT_EQ(p.K.colptr, nullptr) << "the pencil is released";
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(c.warnings.count, 0);
        const plain_matrix &lambda = c.res.outputs[eigs_output_lambda];
        ASSERT_TRUE(lambda.created);
        ASSERT_EQ(lambda.rows, 3);
        EXPECT_EQ(lambda.cols, 1);
        // The bound is relative, 1e-14 times the expected value, which works here because no λ is
        // zero.
        for (int32_t j = 0; j < 3; j++)
            EXPECT_NEAR(lambda.data[j], want[j], 1e-14 * want[j]) << j;
        const plain_matrix &V = c.res.outputs[eigs_output_vectors];
        EXPECT_EQ(V.created, nlhs >= 2);
        if (V.created) {
            ASSERT_EQ(V.rows, 4);
            ASSERT_EQ(V.cols, 3);
            // V is column-major with 4 rows, so entry i of vector j is at j*4 + i. The sign of an
            // eigenvector is arbitrary, hence the absolute value. The entry of e3 is 1 although M
            // is 2 there, so without options the vectors are not mass-normalised.
            for (int32_t j = 0; j < 3; j++)
                for (int64_t i = 0; i < 4; i++)
                    EXPECT_NEAR(std::fabs(V.data[j * 4 + i]), i == rows_of[j] ? 1.0 : 0.0,
                                1e-12)
                        << i << ", " << j;
        }
        EXPECT_EQ(c.res.info_created, nlhs >= 3);
    }
}

TEST(EigsResults, InfoTellsHowTheCallWent)
{
    // The band storage is tested in any build, the sparse one only where sparse_available reports
    // it. The loops below thus make two or four calls.
    std::vector<int32_t> storages = {storage_band};
    if (sparse_available())
        storages.push_back(storage_sparse);
    for (int32_t storage : storages)
        for (int32_t mass : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "storage " << storage << ", mass " << mass);
            // Starts from the defaults and changes two fields only, so the tolerance in force is
            // the one the residuals are compared with below.
            analysis_options opt = eigs_defaults;
            opt.storage = storage;
            opt.mass_normalise = mass;
            eigs_pencil p = pencil_of(4, K4, M4, 2);
            eigs_call c;
            run(c, 3, &p, &opt);
            ASSERT_EQ(c.ok, 1) << c.error.text;
            EXPECT_EQ(field(c, eigs_status).text, "converged");
            EXPECT_EQ(scalar_of(c, eigs_n), 4);
            EXPECT_EQ(field(c, eigs_storage).text, storage == storage_band ? "band" : "sparse");
            EXPECT_GT(scalar_of(c, eigs_factor_entries), 0);
            // With k = 2 the pairs found are λ = 1 and 2. The expected count of 2 means that the
            // shift lies above both and not above 3, so no pair is missing below it.
            EXPECT_EQ(scalar_of(c, eigs_sturm), 2) << "the count below the shift";
            // The residuals come as a column with one entry for each pair found, and each must
            // keep to the tolerance by itself.
            const plain_matrix &r = field(c, eigs_residual).matrix;
            ASSERT_EQ(r.rows, 2);
            EXPECT_EQ(r.cols, 1);
            for (double v : r.data)
                EXPECT_LE(v, eigs_defaults.tolerance);
            EXPECT_GT(scalar_of(c, eigs_passes), 0);
            EXPECT_GE(scalar_of(c, eigs_threads), 1);
            // Row and pivot describe a refused factorisation, so after a converged call they have
            // to be left unset rather than filled with zeros.
            EXPECT_FALSE(field(c, eigs_row).set);
            EXPECT_FALSE(field(c, eigs_pivot).set);
            /* λ = 2 belongs to e3, where M is 2: mass-normalised its entry
             * is 1/sqrt(2). */
            const plain_matrix &V = c.res.outputs[eigs_output_vectors];
            // Index 4 + 2 is row 2 of the second column. Mass normalisation asks for x'Mx = 1,
            // here 2*x*x = 1, which gives x = 0.7071; otherwise the entry is 1.
            EXPECT_NEAR(std::fabs(V.data[4 + 2]), mass != 0 ? 1 / std::sqrt(2.0) : 1.0, 1e-12);
        }
}

// A matrix that cannot be factorised is a result and not a call error: ok stays 1, the outputs are
// made empty, and the reason is given in info and in one warning.
TEST(EigsResults, RefusedStiffnessGivesItsRowPivotAndWarning)
{
    const int64_t live = alloc_live_count();
    // The matrix is diagonal, so its pivots are the diagonal values themselves: 2 passes, and -1
    // in the second row stops the factorisation.
    eigs_pencil p = pencil_of(3, diagonal({2, -1, 3}), diagonal({1, 1, 1}), 2);
    eigs_call c;
    run(c, 3, &p);
    ASSERT_EQ(c.ok, 1);
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(c.res.outputs[eigs_output_lambda].rows, 0);
    // The vectors keep their 3 rows and have no columns, so that the caller still sees the order
    // of the problem in an empty result.
    EXPECT_EQ(c.res.outputs[eigs_output_vectors].rows, 3);
    EXPECT_EQ(c.res.outputs[eigs_output_vectors].cols, 0);
    EXPECT_EQ(field(c, eigs_status).text, "not_positive_definite");
    // The row in info is one-based, like the row named in the warning text.
    EXPECT_EQ(scalar_of(c, eigs_row), 2);
    EXPECT_EQ(scalar_of(c, eigs_pivot), -1);
    EXPECT_FALSE(field(c, eigs_sturm).set);
    ASSERT_EQ(c.warnings.count, 1);
    EXPECT_STREQ(c.warnings.id[0], "torvak_eigs:noModes");
    EXPECT_STREQ(c.warnings.text[0],
                 "Keine Eigenpaare gefunden: K ist nicht positiv definit, Zeile 2 von K hat den "
                 "Pivot -1. Moegliche Ursachen: K ist singulaer (Starrkoerperbewegungen, zu "
                 "wenige Lager) oder indefinit. Ist K singulaer gewollt (eine frei schwingende "
                 "Struktur), rechnet die Option free = true damit.");
}

/* free and range reach the solver and come back in info: K = diag(3, 1, 4,
 * 2) over M = diag(1, 1, 2, 0.5) has λ = 1, 2, 3, 4; with K(2,2) = 0, λ = 0
 * is its rigid mode. */
TEST(EigsResults, FreeAndRangeComeBackInInfo)
{
    // One call and what it must return. sturm holds one count without a window and two with one,
    // the counts below its lower and its upper end.
    struct spectrum_case {
        const char *what;
        std::vector<double> K;
        int32_t k, free;
        double lo, hi; /* hi 0: no window */
        std::vector<double> lambda, sturm;
        double rigid; /* -1: not set */
        const char *warning; /* NULL: none */
    };
    // lo and hi are square roots of the bounds on λ: 1.2 and 1.9 mean 1.44 <= λ <= 3.61, which
    // holds 2 and 3 of the values 1, 2, 3, 4. One value lies below the window and three below its
    // upper end, hence the counts {1, 3}. They stay the same for k = 1, where only the smaller
    // pair is returned and the warning tells of the cut.
    const spectrum_case cases[] = {
        {"free", diagonal({3, 0, 4, 2}), 2, 1, 0, 0, {0, 2}, {2}, 1, nullptr},
        {"a window of two", K4, 3, 0, 1.2, 1.9, {2, 3}, {1, 3}, -1, nullptr},
        {"a window of two, k = 1", K4, 1, 0, 1.2, 1.9, {2}, {1, 3}, -1, "torvak_eigs:rangeCapped"},
        {"free and a window from 0", diagonal({3, 0, 4, 2}), 4, 1, 0, 1.5, {0, 2}, {0, 2}, 1,
         nullptr},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_options opt = eigs_defaults;
        opt.free_modes = c.free;
        opt.windowed = c.hi > 0 ? 1 : 0;
        opt.range_lo = c.lo;
        opt.range_hi = c.hi;
        eigs_pencil p = pencil_of(4, c.K, M4, c.k);
        eigs_call call;
        run(call, 3, &p, &opt);
        ASSERT_EQ(call.ok, 1) << call.error.text;
        const plain_matrix &lambda = call.res.outputs[eigs_output_lambda];
        ASSERT_EQ(lambda.data.size(), c.lambda.size());
        // The bound is absolute here because λ may be 0, where a relative one would shrink to
        // zero.
        for (size_t j = 0; j < c.lambda.size(); j++)
            EXPECT_NEAR(lambda.data[j], c.lambda[j], 1e-12) << j;
        // The counts are whole numbers, so they are compared exactly, and comparing the vectors
        // also checks how many there are.
        EXPECT_EQ(field(call, eigs_sturm).matrix.data, c.sturm);
        EXPECT_EQ(field(call, eigs_rigid).set, c.rigid >= 0);
        // The value is read only where one is expected, since scalar_of throws on a field without
        // data.
        if (c.rigid >= 0) {
            EXPECT_EQ(scalar_of(call, eigs_rigid), c.rigid);
        }
        const plain_matrix &shift = field(call, eigs_shift).matrix;
        ASSERT_GE(shift.cols, 1);
        EXPECT_EQ(shift.rows, 1);
        // K has a zero on its diagonal and cannot be factorised as positive definite. A negative
        // sigma adds -sigma*M, which makes the second diagonal value 0 - sigma*1 > 0.
        if (c.free != 0) {
            EXPECT_LT(shift.data[0], 0.0) << "free: K - sigma*M at a negative shift";
        }
        // This must stop the test on a mismatch, because id[0] is read next and has a meaning only
        // if there is a warning.
        ASSERT_EQ(call.warnings.count, c.warning != nullptr ? 1 : 0);
        if (c.warning != nullptr) {
            EXPECT_STREQ(call.warnings.id[0], c.warning);
        }
    }
}

// An allocation failing in the call itself is an error with ok = 0 and no outputs. This differs
// from an analysis that ends with status_no_memory, which the warning cases below report as a
// warning.
TEST(EigsResults, BuffersThatCannotBeObtainedEndInTheMemoryError)
{
    for (int fail : {1, 2, 3}) {
        SCOPED_TRACE(fail);
        const int64_t live = alloc_live_count();
        eigs_pencil p = pencil_of(4, K4, M4, 2);
        eigs_call c;
        // Armed only after pencil_of, so that the failure hits eigs_results and not the reading of
        // the matrices. It is taken back right after the call to keep it out of the checks and of
        // the next round.
        alloc_fail_at(fail);
        run(c, 3, &p);
        alloc_fail_at(0);
        EXPECT_EQ(c.ok, 0);
        EXPECT_STREQ(c.error.id, id_eigs_no_memory);
        EXPECT_STREQ(c.error.text, "torvak_eigs: Nicht genuegend Speicher fuer K und M.");
        EXPECT_FALSE(c.res.outputs[eigs_output_lambda].created);
        EXPECT_FALSE(c.res.info_created);
        // The pencil has to be released on the failing path too, otherwise its arrays would show
        // up in the live count below.
        EXPECT_EQ(p.M.colptr, nullptr);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

TEST(EigsResults, InterruptedCallEndsInItsErrorWithNothingHeld)
{
    const int64_t live = alloc_live_count();
    eigs_pencil p = pencil_of(4, K4, M4, 2);
    eigs_call c;
    {
        // The inner block limits the poll's lifetime to this one call, so that neither the checks
        // nor later tests run under it.
        scripted_poll poll(1);
        run(c, 3, &p);
    }
    EXPECT_EQ(c.ok, 0);
    EXPECT_STREQ(c.error.id, "torvak_eigs:interrupted");
    EXPECT_STREQ(c.error.text, "Berechnung von torvak_eigs abgebrochen.");
    EXPECT_FALSE(c.res.outputs[eigs_output_lambda].created);
    EXPECT_EQ(c.warnings.count, 0);
    EXPECT_EQ(alloc_live_count(), live);
}

/* ---- warnings ------------------------------------------------------------ */

/* The settings of the warning cases: a limit of 40 block steps. */
const analysis_options steps_40 = [] {
    // A constant needs its value at once, so a lambda copies the defaults and changes the one
    // field. The 40 appears again in the texts expected at the step limit.
    analysis_options o = eigs_defaults;
    o.max_passes = 40;
    return o;
}();

// How an analysis ended and the warnings due for it, in order. neig pairs were wanted and nconv
// found; nred is the order of K, and nmass counts the positive diagonal values of M.
struct warning_case {
    const char *what;
    int32_t status, neig, nconv, nred, nmass, rejected, repeats;
    std::vector<std::pair<std::string, std::string>> warnings; /* id, text */
};

// No solver runs here: the outcome is written straight into an analysis_info, which also reaches
// endings that are hard to provoke with real matrices. The texts are compared in full, so a
// changed wording has to be changed here as well.
TEST(EigsWarnings, WhichWarningsForHowTheAnalysisEnded)
{
    const std::string fewer = "torvak_eigs:fewerModes", none = "torvak_eigs:noModes";
    const std::string head = "Keine Eigenpaare gefunden: ";
    const std::string order_3 = "K hat nur die Ordnung 3 und damit hoechstens so viele "
                                "Eigenpaare (k = 5).";
    // When fewer pairs are found than wanted, the numbers decide the text. With 5 wanted and order
    // 3 the order is named; with 6 wanted and 4 positive masses of 9 the masses are; with 2 of 4
    // found and neither limit reached, it depends on whether pairs were rejected, repeated or
    // neither. A lack of memory does not hide the remark on the order: both warnings come, the
    // memory first.
    const warning_case cases[] = {
        {"all found", status_converged, 4, 4, 9, 9, 0, 0, {}},
        {"none wanted", status_no_vectors, 0, 0, 9, 9, 0, 0, {}},
        {"k above the order", status_converged, 5, 3, 3, 3, 0, 0, {{fewer, order_3}}},
        {"k above the rows with mass", status_converged, 6, 4, 9, 4, 0, 0,
         {{fewer, "Nur 4 der 9 Diagonalwerte von M sind positiv; das Problem hat damit "
                  "hoechstens 4 endliche Eigenpaare (k = 6)."}}},
        {"basis ran out on a singular M", status_converged, 4, 2, 9, 9, 0, 0,
         {{fewer, "Nur 2 von 4 Eigenpaaren gefunden: Vektoren sind bei der M-Orthonormierung "
                  "verschwunden; M ist singulaer (ein M vom Rang r hat hoechstens r endliche "
                  "Eigenwerte) oder nicht positiv semidefinit."}}},
        {"pairs rejected", status_converged, 4, 3, 9, 9, 1, 0,
         {{fewer, "Nur 3 von 4 Eigenpaaren gefunden: 1 berechnete Paare wurden verworfen, weil "
                  "ihr Rueckwaertsfehler die Schranke 1e-08 ueberschreitet (Massenmatrix "
                  "singulaer oder nicht positiv definit?)."}}},
        {"pairs repeated", status_converged, 4, 3, 9, 9, 0, 1,
         {{fewer, "Nur 3 von 4 Eigenpaaren gefunden: 1 berechnete Paare wiederholten ein "
                  "frueheres (Vektor nicht M-orthogonal zu dessen Vektor) und wurden verworfen; "
                  "die Massen spannen zu viele Groessenordnungen?"}}},
        {"some at the step limit", status_pass_limit, 4, 1, 9, 9, 0, 0,
         {{"torvak_eigs:passLimit", "Die Iteration hat ihre Grenze von 40 Durchgaengen "
                                    "erreicht; nur 1 von 4 Eigenpaaren sind konvergiert."}}},
        {"none at the step limit", status_pass_limit, 4, 0, 9, 9, 0, 0,
         {{none, head + "die Iteration hat ihre Grenze von 40 Durchgaengen erreicht, bevor ein "
                        "Eigenwert konvergierte."}}},
        {"all rejected", status_rejected, 2, 0, 9, 9, 3, 0,
         {{none, head + "keines der 3 berechneten Paare erfuellt die Residuenschranke 1e-08 "
                        "(Rueckwaertsfehler); M ist singulaer oder nicht positiv semidefinit?"}}},
        {"M zero", status_vectors_lost, 2, 0, 9, 0, 0, 0,
         {{none, head + "alle Vektoren sind bei der M-Orthonormierung verschwunden; M ist null "
                        "oder nicht positiv semidefinit."}}},
        {"no memory, k above the order", status_no_memory, 5, 0, 3, 3, 0, 0,
         {{none, head + "nicht genuegend Speicher fuer K und M oder den Loeser."},
          {fewer, order_3}}},
        {"a pair missing", status_sturm_mismatch, 3, 3, 9, 9, 0, 0,
         {{"torvak_eigs:sturm", "Die Sturm-Pruefung bei 2.5 zaehlt 4 Eigenwerte darunter, mehr "
                                "als gefunden: ein Eigenpaar fehlt."}}},
        {"a pair found twice", status_sturm_surplus, 3, 3, 9, 9, 0, 0,
         {{"torvak_eigs:sturm", "Die Sturm-Pruefung bei 2.5 zaehlt nur 4 Eigenwerte darunter, "
                                "weniger als gefunden: ein gefundenes Paar ist dort kein eigener "
                                "Eigenwert (doppelt gefunden?)."}}},
    };
    for (const warning_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_info info = {};
        info.status = c.status;
        info.nred = c.nred;
        info.nmass = c.nmass;
        info.rejected = c.rejected;
        info.repeats = c.repeats;
        // These three values are the same in each case. They show only in the texts that quote
        // them, as 1e-08, 4 and 2.5, and must not cause a warning by themselves.
        info.residual_limit = 1e-8;
        info.sturm = 4;
        info.sturm_shift = 2.5;
        call_warnings w = {};
        add_eigs_warnings(&w, info, c.neig, c.nconv, steps_40);
        // The counts must agree before the loop, which indexes the expected list by the number of
        // warnings received.
        ASSERT_EQ(w.count, static_cast<int32_t>(c.warnings.size()));
        for (int32_t k = 0; k < w.count; k++) {
            EXPECT_EQ(w.id[k], c.warnings[k].first) << k;
            EXPECT_EQ(w.text[k], c.warnings[k].second) << k;
        }
    }
}

// Row 0 is the edge case: it is a real row and has to be printed as 1, and a pivot of exactly 0 is
// refused just as a negative one is. Only the part with the numbers is searched for, as another
// test compares the whole sentence.
TEST(EigsWarnings, RefusedStiffnessNamesItsRowOneBased)
{
    analysis_info info = {};
    info.status = status_not_positive_definite;
    info.nred = 5;
    info.nmass = 5;
    info.refused_row = 0;
    info.pivot = 0.0;
    call_warnings w = {};
    add_eigs_warnings(&w, info, 2, 0, steps_40);
    ASSERT_EQ(w.count, 1);
    EXPECT_NE(std::string(w.text[0]).find("Zeile 1 von K hat den Pivot 0."), std::string::npos)
        << w.text[0];
}

/* With free = true a refusal is of K - sigma*M; a window bounds the pairs
 * wanted by its count and tells when it held more than k. */
TEST(EigsWarnings, FreeAndWindow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::string capped = "torvak_eigs:rangeCapped";
    // Like the case above, with the window and its counts added. A count of -1 stands for one that
    // was not made, for instance below an upper end of Inf.
    struct spectrum_case {
        const char *what;
        int32_t status, neig, nconv, free;
        double lo, hi; /* hi 0: no window */
        int32_t below_lo, below_hi, in_window, capped;
        std::vector<std::pair<std::string, std::string>> warnings; /* id, text */
    };
    // The window [1 3] means 1 <= λ <= 9. If it holds 2 pairs and k is 6, finding 2 is complete
    // and gives no warning. If it holds 5 and k is 3, the warning names both numbers. With Inf as
    // the upper end there is no total to name, so the text only says that there are more than k.
    const spectrum_case cases[] = {
        {"free, K - sigma*M refused", status_not_positive_definite, 2, 0, 1, 0, 0, -1, -1, -1, 0,
         {{"torvak_eigs:noModes",
           "Keine Eigenpaare gefunden: K - sigma*M ist auch bei der negativen Verschiebung sigma "
           "der Option free = true nicht positiv definit, Zeile 3 hat den Pivot -0.5: K ist "
           "nicht positiv semidefinit, oder K und M haben eine gemeinsame Nullrichtung (etwa "
           "eine Zeile ohne Steifigkeit und ohne Masse)."}}},
        {"a window holding fewer than k", status_converged, 6, 2, 0, 1, 3, 1, 3, 2, 0, {}},
        {"a window holding more than k", status_converged, 3, 3, 0, 1, 3, 0, 5, 5, 1,
         {{capped, "Im Bereich range = [1 3] (1 <= lambda <= 9) liegen 5 Eigenwerte, mehr als "
                   "k = 3: berechnet werden nur die 3 kleinsten davon."}}},
        {"a window up to Inf holding more than k", status_converged, 3, 3, 1, 0, inf, 0, 4, -1, 1,
         {{capped, "Ab range(1) = 0 (lambda >= 0) liegen mehr als k = 3 Eigenwerte: berechnet "
                   "werden nur die 3 kleinsten davon."}}},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_options opt = steps_40;
        opt.free_modes = c.free;
        // Infinity is greater than 0 too, so the open window counts as a window.
        opt.windowed = c.hi > 0 ? 1 : 0;
        opt.range_lo = c.lo;
        opt.range_hi = c.hi;
        analysis_info info = {};
        info.status = c.status;
        // Nine is above each k used here, so the remarks on the order and on the masses cannot
        // appear among the warnings.
        info.nred = info.nmass = 9;
        // Zero-based, so the text names row 3. Row and pivot are filled in for each case but may
        // show only where the status is a refusal.
        info.refused_row = 2;
        info.pivot = -0.5;
        info.window_count[0] = c.below_lo;
        info.window_count[1] = c.below_hi;
        info.window_modes = c.in_window;
        info.capped = c.capped;
        call_warnings w = {};
        add_eigs_warnings(&w, info, c.neig, c.nconv, opt);
        ASSERT_EQ(w.count, static_cast<int32_t>(c.warnings.size()));
        for (int32_t k = 0; k < w.count; k++) {
            EXPECT_EQ(w.id[k], c.warnings[k].first) << k;
            EXPECT_EQ(w.text[k], c.warnings[k].second) << k;
        }
    }
}

/* ---- options ------------------------------------------------------------- */

struct option_field {
    // Holds the values of an option itself, because the option_value built from it only points at
    // them.
    const char *name;
    int32_t kind;
    int64_t rows, cols;
    std::vector<double> data;
    const char *text;
};

option_field number(const char *name, double v) { return {name, option_number, 1, 1, {v}, ""}; }
option_field word(const char *name, const char *t)
{
    // Text is described as one row with as many columns as characters, and it carries no numbers.
    return {name, option_text, 1, static_cast<int64_t>(std::strlen(t)), {}, t};
}

struct eigs_options_case {
    const char *what;
    std::vector<option_field> fields;
    const char *error; /* NULL: accepted */
};

/* The fields read by read_eigs_options into *opt: true when accepted (as
 * error NULL expects), false when refused with torvak_eigs:options and the
 * text error (or when the outcome is not the one expected). */
bool read_as_eigs(const std::vector<option_field> &fields, const char *error_text,
                  analysis_options *opt)
{
    // The entries point into fields, which therefore must stay alive and unchanged until
    // read_eigs_options has returned. An option without numbers gets a null data pointer.
    std::vector<option_value> values;
    for (const option_field &f : fields)
        values.push_back(
            {f.name, f.kind, f.rows, f.cols, f.data.empty() ? nullptr : f.data.data(), f.text});
    call_error error = {nullptr, ""};
    const int32_t ok =
        read_eigs_options(static_cast<int32_t>(values.size()), values.data(), opt, &error);
    // A refused case returns false so that the caller skips its checks of opt, whose contents
    // after a refusal are not tested.
    if (error_text != nullptr) {
        EXPECT_EQ(ok, 0);
        EXPECT_STREQ(error.id, "torvak_eigs:options");
        EXPECT_STREQ(error.text, error_text);
        return false;
    }
    EXPECT_EQ(ok, 1) << error.text;
    return ok == 1;
}

TEST(EigsOptions, TheSolversFieldsAloneWithTheRangesOfTorvakS)
{
    // Besides wrong values, the cases cover names that belong to torvak_s alone and are unknown
    // here. "Band" with a capital must be accepted, and an empty tol counts as not given instead
    // of as an error.
    const eigs_options_case cases[] = {
        {"every field", {number("tol", 1e-10), number("maxit", 50), number("threads", 2),
                         word("storage", "Band"), word("normalise", "mass")}, nullptr},
        {"empty values keep the defaults", {{"tol", option_number, 0, 0, {}, ""}}, nullptr},
        {"report is torvak_s's", {number("report", 0)},
         "Unbekannte Option report fuer torvak_eigs."},
        {"solver is torvak_s's", {word("solver", "lanczos")},
         "Unbekannte Option solver fuer torvak_eigs."},
        {"tol below its range", {number("tol", 1e-15)},
         "Option tol von torvak_eigs hat einen ungueltigen Wert."},
        {"threads a fraction", {number("threads", 1.5)},
         "Option threads von torvak_eigs hat einen ungueltigen Wert."},
        {"maxit zero", {number("maxit", 0)},
         "Option maxit von torvak_eigs hat einen ungueltigen Wert."},
        {"storage unknown", {word("storage", "dense")},
         "Option storage von torvak_eigs hat einen ungueltigen Wert."},
        {"normalise a number", {number("normalise", 1)},
         "Option normalise von torvak_eigs hat einen ungueltigen Wert."},
    };
    for (const eigs_options_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the defaults again, so that nothing read in one case can make the
        // next one pass.
        analysis_options opt = eigs_defaults;
        if (!read_as_eigs(c.fields, c.error, &opt))
            continue;
        // The case with every field is recognised by its five fields. Another accepted case with
        // five would be checked against the same values, and one with fewer must leave the
        // tolerance at its default.
        if (c.fields.size() == 5) {
            EXPECT_EQ(opt.tolerance, 1e-10);
            EXPECT_EQ(opt.max_passes, 50);
            EXPECT_EQ(opt.threads, 2);
            EXPECT_EQ(opt.storage, storage_band);
            EXPECT_EQ(opt.mass_normalise, 1);
        } else {
            EXPECT_EQ(opt.tolerance, eigs_defaults.tolerance);
        }
        EXPECT_EQ(opt.method, method_lanczos);
    }
}

/* free and range as torvak_s reads them, with torvak_eigs's identifier and
 * range message; the solver is Lanczos whatever they say. */
TEST(EigsOptions, FreeAndRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const char *range_values = "Option range von torvak_eigs muss [wlo whi] sein (wlo^2 <= lambda "
                               "<= whi^2): wlo endlich und nicht negativ, whi groesser als wlo "
                               "(Inf erlaubt).";
    // An accepted case is checked against free, windowed, lo and hi; in a refused one these are
    // mere fillers.
    struct spectrum_case {
        const char *what;
        std::vector<option_field> fields;
        int32_t free, windowed;
        double lo, hi;
        const char *error; /* NULL: accepted */
    };
    // A range may be a row or a column of two values. Numbers in a wrong order or of a wrong count
    // get the message that explains the form, while text in place of numbers gets the general one
    // for a bad value. free takes a logical or the numbers 0 and 1, but not 2.
    const spectrum_case cases[] = {
        {"free", {{"free", option_logical, 1, 1, {1.0}, ""}}, 1, 0, 0, 0, nullptr},
        {"free 0", {number("free", 0)}, 0, 0, 0, 0, nullptr},
        {"range", {{"range", option_number, 1, 2, {0.5, 4.0}, ""}}, 0, 1, 0.5, 4, nullptr},
        {"free and a range to Inf",
         {number("free", 1), {"range", option_number, 2, 1, {0.0, inf}, ""}}, 1, 1, 0, inf,
         nullptr},
        {"free 2", {number("free", 2)}, 0, 0, 0, 0,
         "Option free von torvak_eigs hat einen ungueltigen Wert."},
        {"range reversed", {{"range", option_number, 1, 2, {4.0, 0.5}, ""}}, 0, 0, 0, 0,
         range_values},
        {"range of one value", {number("range", 1)}, 0, 0, 0, 0, range_values},
        {"range as text", {word("range", "0 4")}, 0, 0, 0, 0,
         "Option range von torvak_eigs hat einen ungueltigen Wert."},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_options opt = eigs_defaults;
        if (!read_as_eigs(c.fields, c.error, &opt))
            continue;
        EXPECT_EQ(opt.free_modes, c.free);
        EXPECT_EQ(opt.windowed, c.windowed);
        // The bounds count only when a window was set, so without one they are not compared.
        if (c.windowed != 0) {
            EXPECT_EQ(opt.range_lo, c.lo);
            EXPECT_EQ(opt.range_hi, c.hi);
        }
        EXPECT_EQ(opt.method, method_lanczos);
    }
}

} // namespace
