/* The results of whole analyses, kept to the bit: one small model per element
 * family, a mechanism whose K the factorisation refuses, more pairs asked
 * than there are free DOFs, and a run stopped by the pass limit. Every value below is exact (hexadecimal floating literals)
 * and is compared by its bit pattern, never with a tolerance, so any change in
 * the order of an operation anywhere in the core shows up here. */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"
#include "support/capture.h"

using namespace torvak;

namespace {

struct model_counts {
    int32_t ncoor, ndof, nenode, nepar, nelem, nnode;
};

/* One analysis: the model (empty mk or sc stand for zeros), and what
 * eigen_analysis gave for it: nconv, the pass count left in run_stats
 * (passes_untouched when the solver did not finish), the values of
 * lambda and the n·nconv values of the mode block (stride nconv). */
struct golden_case {
    const char *name;
    int32_t neig;
    model_counts c;
    std::vector<double> xy;
    std::vector<int32_t> km;
    std::vector<double> ep;
    std::vector<int32_t> codes;
    std::vector<double> mk, sc;
    int32_t nconv, passes;
    std::vector<double> lambda, modes;
    int32_t max_passes = max_iterations;
    double tolerance = eigen_tolerance;
};

/* Set into run_stats.iterations before each run; a run that fails before the
 * solver finishes leaves it there. */
constexpr int32_t passes_untouched = 12345;

const golden_case golden_cases[] = {
    {"plane truss (10)", 2, {2, 2, 2, 1, 5, 4},
     /* xy */ {0.0, 0.0, 1.2, 0.0, 1.2, 0.9, 0.0, 0.9},
     /* km */ {1, 2, 2, 3, 3, 4, 4, 1, 1, 3},
     /* ep */ {100.0, 80.0, 120.0, 90.0, 70.0},
     /* kr codes */ {12, 2, 0, 0},
     /* mk */ {1.0, 1.0, 1.5, 0.8, 0.7, 1.1, 1.3, 0.9},
     /* sc */ {},
     /* nconv, passes */ 2, 14,
     /* lambda */ {0x1.6181679974809p+3, 0x1.bc71c735c5a77p+5},
     /* modes */ {
      0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0,
      0x1.7bb37e27c85bap-36, 0x1.ffffffed54c68p-1,
      0x0p+0, 0x0p+0,
      0x1.49114fbe24783p-1, -0x1.3e9709205d393p-19,
      -0x1.3b37736f4c3bp-3, 0x1.afa2ed408daep-15,
      0x1.80401d39d8e5cp-1, 0x1.5057477d10d69p-17,
      0x1.ab29edecc167p-47, -0x1.4ecdc1b663f86p-15},
    },
    {"space truss (110)", 3, {3, 3, 2, 1, 7, 5},
     /* xy */ {
      0.0, 0.0, 0.0, 1.1, 0.0, 0.0, 0.4, 0.9,
      0.0, 0.5, 0.3, 1.0, 0.6, 0.35, 1.8},
     /* km */ {1, 4, 2, 4, 3, 4, 1, 5, 2, 5, 3, 5, 4, 5},
     /* ep */ {50.0, 55.0, 60.0, 45.0, 48.0, 52.0, 70.0},
     /* kr codes */ {123, 123, 123, 0, 0},
     /* mk */ {
      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
      0.0, 1.0, 1.2, 0.9, 0.6, 0.7, 0.8},
     /* sc */ {},
     /* nconv, passes */ 3, 28,
     /* lambda */ {0x1.48c1ab9b36e06p+2, 0x1.eceddcbf80177p+2, 0x1.dc8ce6b5a3b33p+3},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.48806a97b61c2p-6, 0x1.b21a937b599d1p-7, -0x1.de0ab10225ddfp-2,
      0x1.45f9713c0832dp-6, 0x1.d0dd63bb8b67fp-7, -0x1.c2b6aba3ca503p-1,
      0x1.5f24033f29767p-6, 0x1.6d12a3b59260fp-7, 0x1.8e97cba50eb26p-7,
      0x1.ffaf686176fadp-2, 0x1.c8643449097eep-1, 0x1.79082c8683087p-5,
      0x1.b9c70b2d20907p-1, -0x1.cbc39d6cbd03ap-2, 0x1.5a0cb38ef74eep-6,
      -0x1.1429058467ffp-4, -0x1.d8f66772bc162p-5, -0x1.10630a2c76123p-4},
    },
    {"beam with line load (15)", 3, {1, 2, 2, 3, 3, 4},
     /* xy */ {0.0, 1.0, 2.5, 3.2},
     /* km */ {1, 2, 2, 3, 3, 4},
     /* ep */ {
      2.0, 1.0, -2.0, 2.5, 3.0, 0.5, 1.5, 0.0,
      4.0},
     /* kr codes */ {12, 0, 0, 0},
     /* mk */ {1.0, 0.1, 0.9, 0.02, 1.2, 0.03, 0.7, 0.01},
     /* sc */ {},
     /* nconv, passes */ 3, 8,
     /* lambda */ {0x1.334a920905b92p-3, 0x1.4127dca7005c4p+3, 0x1.3ee4f76d93c4cp+5},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.afa0bf3078ce3p-4, 0x1.0077e511d744ap-2, -0x1.7c6611873eaa2p-2,
      0x1.91141b06ad475p-3, 0x1.1b5d84f499d7p-2, -0x1.deaf4632e88a8p-5,
      0x1.fdb9c9fe7956dp-2, 0x1.81021e0ddcd3dp-3, 0x1.a81d9bb7b1a84p-3,
      0x1.35e9100241dc7p-2, -0x1.b262e83333711p-2, 0x1.01c5fee8ee85fp-4,
      0x1.6e4db6f98d426p-1, -0x1.0b9f9a07407bap-2, -0x1.5fca1d9c07268p-3,
      0x1.42b44d75c13bp-2, -0x1.84f387ffdf193p-1, -0x1.c4d55505cdb85p-1},
    },
    {"foundation beam (17)", 3, {1, 2, 2, 4, 3, 4},
     /* xy */ {0.0, 0.8, 1.9, 3.0},
     /* km */ {1, 2, 2, 3, 3, 4},
     /* ep */ {
      2.0, 1.0, 2.0, 20.0, 2.5, -1.0, 1.0, 35.0,
      1.8, 0.0, 3.0, 50.0},
     /* kr codes */ {0, 0, 0, 0},
     /* mk */ {0.5, 0.02, 1.0, 0.03, 1.1, 0.02, 0.6, 0.01},
     /* sc */ {},
     /* nconv, passes */ 3, 21,
     /* lambda */ {0x1.bf3e233078566p+3, 0x1.84ed6a0334852p+4, 0x1.327b97f1f401dp+5},
     /* modes */ {
      0x1.2f30a306bf784p-1, -0x1.f02783ad581dap-7, 0x1.c75a76b706464p-4,
      -0x1.681dee5b81191p-1, 0x1.052bba90a59c2p-3, -0x1.a3ed37529fc7fp-1,
      0x1.3c36c2515d723p-3, 0x1.17e8c36d984b1p-4, -0x1.680af389f6ad2p-2,
      -0x1.6df7beef1ce1ap-2, 0x1.0c3304504fed6p-4, -0x1.8ea0e023fb8f7p-3,
      -0x1.b9b0ca609c3cbp-6, 0x1.23ddc86c82d5ap-4, -0x1.1e29924d48aa9p-2,
      -0x1.6c2b2f4c61addp-6, -0x1.c8c7634ecee65p-4, 0x1.89f6bbc88d263p-3,
      0x1.0701d9e39cd22p-8, -0x1.e62ba13c31d24p-2, -0x1.5f55ec000a62p-3,
      0x1.5e1dcec34dab3p-5, -0x1.b5f08869a9a6fp-1, -0x1.82ea1e4ae5fd9p-4},
    },
    {"beam with consistent mass (10015)", 3, {1, 2, 2, 2, 4, 5},
     /* xy */ {0.0, 0.8, 1.7, 2.5, 3.0},
     /* km */ {1, 2, 2, 3, 3, 4, 4, 5},
     /* ep */ {2.0, 1.0, 2.2, 1.1, 2.0, 1.0, 1.6, 0.8},
     /* kr codes */ {1, 0, 0, 0, 1},
     /* mk */ {},
     /* sc */ {},
     /* nconv, passes */ 3, 9,
     /* lambda */ {0x1.331428b3f7f61p+1, 0x1.3607950950f23p+5, 0x1.9692ecebd665fp+7},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.cf7f12751b15fp-2, 0x1.0afc992ab6301p-1, -0x1.0fa7eb248582cp-1,
      0x1.4717e2a79d76fp-2, 0x1.f3bd8448ed5c2p-3, -0x1.a100963038acp-4,
      0x1.2f44b311508e3p-2, -0x1.1992303c8c036p-4, 0x1.b6c53519a1a8ap-2,
      0x1.b0ff8a72286e9p-2, -0x1.ac447d71b240cp-4, 0x1.1d8709e907d5bp-3,
      -0x1.50a1e2a0cf8d4p-4, -0x1.ea619d0859106p-2, -0x1.316dba82808dcp-2,
      0x1.c4466e5e4fce2p-3, -0x1.cdc2b93d34044p-3, -0x1.82a237a4bffc9p-3,
      -0x1.8fbd99c20882fp-2, 0x1.f6cb503f2e14fp-3, -0x1.53bc61ff5331p-5,
      0x0p+0, 0x0p+0, 0x0p+0,
      -0x1.ded63231eff5fp-2, 0x1.1e302f25e059fp-1, 0x1.3b1a2b6af4ab5p-1},
    },
    {"plane frame with line load (20)", 3, {2, 3, 2, 4, 3, 4},
     /* xy */ {0.0, 0.0, 0.0, 1.5, 0.2, 2.8, 1.6, 2.9},
     /* km */ {1, 2, 2, 3, 3, 4},
     /* ep */ {
      3.0, 600.0, 2.0, -1.0, 3.0, 600.0, 1.0, 1.0,
      2.0, 500.0, -3.0, 2.0},
     /* kr codes */ {123, 0, 0, 0},
     /* mk */ {
      0.0, 0.0, 0.0, 1.0, 1.1, 0.02, 0.9, 1.2,
      0.03, 1.3, 0.8, 0.01},
     /* sc */ {
      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
      0.0, 0.0, 40.0, 0.0},
     /* nconv, passes */ 3, 13,
     /* lambda */ {0x1.e02b5ee579172p-2, 0x1.3a1fe9397a60ep+4, 0x1.9bc92fc1e4cf6p+5},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.33619f905784ep-2, 0x1.4ab3545703331p-1, 0x1.e7867fc44846ep-5,
      0x1.544eb6b29290bp-10, 0x1.d49f4b2f7e759p-10, 0x1.a047c4fabd026p-11,
      -0x1.353675c4eec92p-2, 0x1.b163b7640f887p-8, 0x1.06f57a5257021p-4,
      0x1.40b1d2cf3e2bcp-1, -0x1.067c2c1fad7dbp-3, -0x1.74e57b4b06a4dp-5,
      -0x1.855b18caeba71p-5, 0x1.ed3ff9c1aefc9p-4, 0x1.14f39e547d654p-6,
      -0x1.2a9c1b18def0bp-3, 0x1.4221d1f424b0fp-1, -0x1.6a7fcb9a66585p-4,
      0x1.40103c9b67cep-1, -0x1.16bc7cde459e6p-3, 0x1.7b9f09ed2f029p-9,
      -0x1.c2f9638a6e191p-7, 0x1.6c46cc68ecc4dp-4, -0x1.4f996352eca58p-1,
      0x1.becb7835f41fbp-4, -0x1.7094920725728p-2, -0x1.7c924e6974c9ep-1},
    },
    {"plane frame with consistent mass (10020)", 3, {2, 3, 2, 3, 3, 4},
     /* xy */ {0.0, 0.0, 0.0, 3.0, 4.0, 3.0, 4.0, 0.0},
     /* km */ {1, 2, 2, 3, 4, 3},
     /* ep */ {
      2.0, 800.0, 1.0, 5.0, 1000.0, 1.5, 3.0, 900.0,
      1.2},
     /* kr codes */ {123, 0, 0, 123},
     /* mk */ {
      0.0, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0,
      0.0, 0.0, 0.0, 0.0},
     /* sc */ {},
     /* nconv, passes */ 3, 11,
     /* lambda */ {0x1.8f18e946eb04p-3, 0x1.8115cc4911d63p+1, 0x1.69ae0776e07dep+4},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.6623603d2a2adp-1, -0x1.5e50200b19e45p-7, 0x1.28a3ee6c20219p-4,
      0x1.72b434b7f4df2p-10, 0x1.0c1a092de7499p-6, -0x1.b5eeac8f73ffdp-6,
      -0x1.246c782557b0cp-4, 0x1.8011c5974c871p-1, -0x1.65aa456541a9fp-1,
      0x1.65f12ae526269p-1, -0x1.54936f18204a4p-7, 0x1.19f7261fa6cc3p-4,
      -0x1.355beb5e172b2p-10, 0x1.efb1d1e3d4f4fp-7, 0x1.81115dce2c416p-6,
      -0x1.09fa506632e36p-3, -0x1.524c8bb92748dp-1, -0x1.6a500312fbf5ep-1,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0},
    },
    {"space frame (120)", 3, {3, 6, 2, 6, 2, 3},
     /* xy */ {
      0.0, 0.0, 0.0, 0.2, 0.1, 1.5, 1.3, 0.4,
      1.6},
     /* km */ {1, 2, 2, 3},
     /* ep */ {
      100.0, 40.0, 0.02, 0.03, 0.04, 1.0, 110.0, 42.0,
      0.025, 0.02, 0.03, 1.1},
     /* kr codes */ {123456, 0, 0},
     /* mk */ {
      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.1,
      0.9, 0.01, 0.012, 0.014, 1.2, 0.8, 1.0, 0.011,
      0.013, 0.009},
     /* sc */ {
      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
      0.0, 0.0, 0.0, 0.0, 20.0, 30.0, 40.0, 2.0,
      3.0, 4.0},
     /* nconv, passes */ 3, 70,
     /* lambda */ {0x1.743ee9eef77bp+2, 0x1.6cfba075c79b7p+3, 0x1.38c3569e6b071p+5},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      -0x1.2d7dbabdf39fep-3, -0x1.513fd02a17af4p-1, -0x1.6aba1c1c43858p-4,
      0x1.19292cf63ea49p-1, -0x1.67218c1f2bd3bp-3, 0x1.9702ac80720bdp-6,
      -0x1.168c92788e901p-6, 0x1.355ba54e02c76p-4, 0x1.3f6ccaa650065p-6,
      -0x1.14ef7cd3fa863p-1, 0x1.b5f3878d02169p-5, -0x1.963a4048d5111p-4,
      -0x1.520fc3eff6738p-3, -0x1.0f94c2d68c66bp-2, -0x1.3d124bc2037c2p-4,
      -0x1.e93ccf8d42f0bp-2, 0x1.ae66e747508e9p-4, -0x1.4f8515ee98513p-1,
      -0x1.279a0c63ec21ap-6, -0x1.4b9586029a068p-1, 0x1.cda5fb4d9eab7p-4,
      0x1.038b4c427683dp-4, -0x1.04c4188157dddp-4, -0x1.3d5f344d2a323p-1,
      -0x1.4c83cdd8d7db2p-10, 0x1.07eba08a808f8p-4, 0x1.0b21cf10aa4adp-5,
      -0x1.4e3ba91c39719p-3, -0x1.a7b49cce1d9p-5, -0x1.c2e02b4996442p-7,
      -0x1.a0d881980f3cfp-5, 0x1.c317124ad80a7p-4, 0x1.3772ccfdeb37ep-8,
      -0x1.3b5af860cd9e4p-2, 0x1.c13e85099b458p-5, -0x1.898563be5ab45p-2},
    },
    {"constant-strain triangles (1036)", 3, {2, 2, 3, 3, 4, 6},
     /* xy */ {
      0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0,
      2.0, 0.0, 2.0, 1.1},
     /* km */ {1, 3, 4, 1, 4, 2, 3, 5, 6, 3, 4, 6},
     /* ep */ {
      0.1, 1000.0, 0.3, 0.11, 1000.0, 0.3, 0.1, 1100.0,
      0.25, 0.12, 900.0, 0.3},
     /* kr codes */ {12, 12, 0, 0, 0, 0},
     /* mk */ {
      0.5, 0.6, 0.55, 0.62, 0.6, 0.64, 0.65, 0.66,
      0.7, 0.68, 0.75, 0.7},
     /* sc */ {},
     /* nconv, passes */ 3, 21,
     /* lambda */ {0x1.4b237239de836p+2, 0x1.e67ea9c15da8ep+4, 0x1.74d239ee061c9p+5},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.fd3cb36daad6cp-4, 0x1.791541d647981p-2, 0x1.6176492fe8f65p-3,
      0x1.1c5acd02231dbp-2, 0x1.381db44b1487ap-4, -0x1.1e3fdc49eebf2p-1,
      -0x1.b1d42beb3728bp-4, 0x1.7147eef152b7ep-2, -0x1.c7c90265f7f3ap-4,
      0x1.0209f15283108p-2, -0x1.5f47ac9ca11acp-6, -0x1.15f58e82faf36p-1,
      0x1.4adb1a3837c21p-3, 0x1.25c5744c99f1ep-1, 0x1.bd91e474b9efap-2,
      0x1.45806d839a38ap-1, 0x1.db842a737a4cfp-6, 0x1.67198bde42e28p-3,
      -0x1.41573ad6057b5p-3, 0x1.42754f50f272fp-1, -0x1.71d3fa914223ap-2,
      0x1.3ab685a1b0cc8p-1, -0x1.2f6c7f618f195p-5, 0x1.e98f355818b85p-9},
    },
    {"six-node triangles (2036)", 2, {2, 1, 6, 0, 2, 9},
     /* xy */ {
      0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 0.5,
      1.0, 0.5, 2.0, 0.5, 0.0, 1.0, 1.0, 1.0,
      2.0, 1.05},
     /* km */ {1, 3, 9, 2, 6, 5, 1, 9, 7, 5, 8, 4},
     /* ep */ {},
     /* kr codes */ {1, 0, 0, 1, 0, 0, 1, 0, 0},
     /* mk */ {
      0.5, 0.6, 0.7, 0.55, 0.65, 0.75, 0.52, 0.62,
      0.72},
     /* sc */ {},
     /* nconv, passes */ 2, 20,
     /* lambda */ {0x1.7b3ac4015032cp-3, 0x1.3024d5ba838ddp+0},
     /* modes */ {
      0x0p+0, 0x0p+0,
      0x1.26ab35a3a73bcp-2, 0x1.d4a86c9e87e99p-4,
      0x1.033b76b17f19bp-1, 0x1.66237a0ffd706p-1,
      0x0p+0, 0x0p+0,
      0x1.238b93db9d447p-2, 0x1.1da422554f557p-6,
      0x1.ed21f516f0121p-2, 0x1.191e28e7d8975p-8,
      0x0p+0, 0x0p+0,
      0x1.2a91ed250f93bp-2, -0x1.349b46501dff8p-4,
      0x1.067f2f95d3383p-1, -0x1.66fe51605bedbp-1},
    },
    {"eight-node quadrilateral (1416)", 3, {2, 2, 8, 3, 1, 8},
     /* xy */ {
      2.0, 1.1, 2.1, 0.0, 0.0, 1.0, 0.0, 0.0,
      2.05, 0.55, 0.0, 0.5, 1.0, 1.08, 1.0, 0.0},
     /* km */ {1, 2, 3, 4, 5, 6, 7, 8},
     /* ep */ {0.1, 1000.0, 0.25},
     /* kr codes */ {0, 0, 12, 12, 0, 12, 0, 0},
     /* mk */ {
      0.4, 0.5, 0.42, 0.51, 0.44, 0.52, 0.46, 0.53,
      0.48, 0.54, 0.5, 0.55, 0.52, 0.56, 0.54, 0.57},
     /* sc */ {},
     /* nconv, passes */ 3, 30,
     /* lambda */ {0x1.a7f9015270fedp+0, 0x1.eb7964b3dcee8p+4, 0x1.519a4e581898bp+5},
     /* modes */ {
      -0x1.93677b853545fp-3, 0x1.ffc0880873623p-2, -0x1.2a4f7426af076p-1,
      0x1.05cb5038b4a35p-1, -0x1.18e995565d91ap-4, -0x1.1bbfb94623d94p-5,
      0x1.73473f13b271ap-3, 0x1.2ffd60fd45f4dp-1, 0x1.f00db73e229dap-2,
      0x1.1847b121a0305p-1, 0x1.2d15e56873706p-4, 0x1.45a0403f7e64cp-5,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      -0x1.fbcd17e55733dp-8, 0x1.d25d1ee441bd5p-2, -0x1.8fb375c1acbe1p-5,
      0x1.0ad9fca2e5931p-1, -0x1.c7fdd1437b5fcp-12, -0x1.0d2a87bc98d74p-6,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      -0x1.12b77a5f7a66ep-3, 0x1.34d9063917017p-2, -0x1.a6139e4e4ef37p-4,
      0x1.685ca1c8849d4p-3, -0x1.c2362bcdc8e7ap-5, -0x1.cf2a79fad695ep-2,
      0x1.fcdbe7b0a674ep-4, 0x1.2ca79def8301ep-2, 0x1.0ff0952e7b9fap-5,
      0x1.6954b440fe5e7p-3, -0x1.426429afe534p-9, -0x1.cea6213c4fcep-2},
    },
    {"mechanism: K refused", 2, {2, 2, 2, 1, 3, 3},
     /* xy */ {0.0, 0.0, 1.0, 0.0, 0.5, 0.8},
     /* km */ {1, 2, 2, 3, 3, 1},
     /* ep */ {100.0, 100.0, 100.0},
     /* kr codes */ {0, 0, 0},
     /* mk */ {1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
     /* sc */ {},
     /* nconv, passes */ 0, passes_untouched,
     /* lambda */ {0x0p+0, 0x0p+0},
     /* modes */ {},
    },
    /* neig 4 on three free DOFs: the block holds the three, and the results
     * are the bits of the run with neig 3. */
    {"more pairs than free DOFs", 4, {2, 2, 2, 1, 3, 3},
     /* xy */ {0.0, 0.0, 1.0, 0.0, 0.5, 0.8},
     /* km */ {1, 2, 2, 3, 3, 1},
     /* ep */ {100.0, 90.0, 110.0},
     /* kr codes */ {12, 2, 0},
     /* mk */ {1.0, 1.0, 1.2, 0.9, 0.8, 1.1},
     /* sc */ {},
     /* nconv, passes */ 3, 22,
     /* lambda */ {0x1.8823bb4a35cdfp+5, 0x1.a8f30064c5dbcp+6, 0x1.46e057de812a8p+7},
     /* modes */ {
      0x0p+0, 0x0p+0, 0x0p+0,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.03ada7c04cab8p-1, 0x1.0ed3d3c14c2e9p-1, -0x1.19b364fecbe0fp-1,
      0x0p+0, 0x0p+0, 0x0p+0,
      0x1.9de0a7fafca9fp-1, -0x1.72623761ac158p-1, 0x1.89b13aed1022ep-4,
      -0x1.320c95b13b155p-2, -0x1.c65e0f6322d4dp-2, -0x1.a8b23d918a1bfp-1},
    },
    /* The same model stopped by a pass limit of 10 at the tolerance 1e-5:
     * only the leading settled pair comes back. */
    {"pass limit", 3, {2, 2, 2, 1, 3, 3},
     /* xy */ {0.0, 0.0, 1.0, 0.0, 0.5, 0.8},
     /* km */ {1, 2, 2, 3, 3, 1},
     /* ep */ {100.0, 90.0, 110.0},
     /* kr codes */ {12, 2, 0},
     /* mk */ {1.0, 1.0, 1.2, 0.9, 0.8, 1.1},
     /* sc */ {},
     /* nconv, passes */ 1, -11,
     /* lambda */ {0x1.8823f7797b7f6p+5, 0x1.a8f907c3c2125p+6, 0x1.46db8296cac72p+7},
     /* modes */ {0x0p+0, 0x0p+0, 0x1.0354aac9bc074p-1, 0x0p+0, 0x1.9e336f2c4c5dbp-1,
      -0x1.317a5215b559ep-2},
     /* pass limit, tolerance */ 10, 1e-5,
    },
};

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

/* Equal bit patterns over the whole of `expected`; names the first entry that
 * differs, with both values in the notation of the table. */
::testing::AssertionResult same_bits(const char *what, const std::vector<double> &expected,
                                     const double *actual)
{
    for (size_t i = 0; i < expected.size(); i++) {
        if (bits(expected[i]) != bits(actual[i])) {
            char text[160];
            std::snprintf(text, sizeof text, "%s[%zu] is %a, expected %a", what, i, actual[i],
                          expected[i]);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(EigenAnalysisGolden, EveryModelKeepsItsBits)
{
    report_capture quiet;
    /* Automatic (what the module uses; serial for models this small) and an
     * explicit team of three. These models give every kernel a single part,
     * which the caller runs: the team's own partitions are compared with the
     * literal routines in the eigen differential test. */
    for (int32_t threads : {0, 3}) {
        for (const golden_case &g : golden_cases) {
            SCOPED_TRACE(std::string(g.name) + ", threads " + std::to_string(threads));
            analysis_options options = analysis_defaults;
            options.threads = threads;
            options.max_passes = g.max_passes;
            options.tolerance = g.tolerance;
            const model_counts &c = g.c;
            const int32_t n = c.nnode * c.ndof;
            const std::vector<double> zeros(n, 0.0);
            const std::vector<int32_t> eltype(5 * c.nelem, 0);
            std::vector<double> lambda(g.neig, -1.0);
            std::vector<double> modes(static_cast<size_t>(n) * g.neig, -1.0);
            int64_t live = alloc_live_count();
            run_stats.iterations = passes_untouched;

            int32_t nconv = eigen_analysis(g.neig, model_view{c.ncoor, c.ndof, c.nenode, c.nepar,
                c.nelem, c.nnode, g.xy.data(), g.km.data(), eltype.data(), g.ep.data(),
                (g.mk.empty() ? zeros : g.mk).data(), g.codes.data(),
                (g.sc.empty() ? zeros : g.sc).data()}, lambda.data(), modes.data(), &options);

            EXPECT_EQ(nconv, g.nconv);
            EXPECT_EQ(run_stats.iterations, g.passes);
            EXPECT_EQ(run_stats.n, n);
            EXPECT_EQ(alloc_live_count(), live);
            ASSERT_EQ(g.modes.size(), static_cast<size_t>(n) * g.nconv);
            EXPECT_TRUE(same_bits("lambda", g.lambda, lambda.data()));
            EXPECT_TRUE(same_bits("modes", g.modes, modes.data()));
        }
    }
}

} // namespace
