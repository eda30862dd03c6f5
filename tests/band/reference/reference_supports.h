/* The elimination of supported DOFs in its literal form, one DOF at a time,
 * as the reference that apply_supports must match byte for byte. */
#ifndef TORVAK_REFERENCE_SUPPORTS_H
#define TORVAK_REFERENCE_SUPPORTS_H

#include <cstdint>

/* Removes DOF a (current numbering) from K and M; rows a+1 … order−1 move up. */
void remove_dof(double *K, double *M, int32_t order, int32_t hbw, int32_t a);

/* Removes every supported DOF by remove_dof, node by node, the higher DOF of
 * a node first; returns nred. */
int32_t reference_apply_supports(double *K, double *M, int32_t hbw, const int32_t *support_codes,
                                 int32_t nnode, int32_t ndof);

#endif
