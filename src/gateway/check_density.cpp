/* The options density and mass against the model, once its counts are
 * known.
 *   opt    the call's options (density, density_count)
 *   m      the model
 *   error  out: the reason, with the identifier id_options
 * Returns 1 when they fit: no density (then mass has nothing to act on and
 * no effect, so that a struct of defaults gives the plain call), or one
 * value or nelem values for a type without a mass of its own (10015 and
 * 10020 carry theirs in ep); else 0 with the error. */
#include "gateway.h"

#include <cstdio>

namespace torvak {

int32_t check_density(const call_options &opt, const model_view &m, call_error *error)
{
    if (opt.density == nullptr)
        return 1;
    if (opt.density_count != 1 && opt.density_count != m.nelem) {
        error->id = id_options;
        std::snprintf(
            error->text, sizeof error->text,
            "Option density von torvak_s muss ein Wert oder ein Vektor mit nelem = %d "
            "Werten sein.",
            static_cast<int>(m.nelem));
        return 0;
    }
    const int32_t type = identify_element(m.ncoor, m.ndof, m.nenode, m.nepar);
    if (element_me_use(type) == me_mass_matrix) {
        error->id = id_options;
        std::snprintf(error->text, sizeof error->text,
                      "Option density von torvak_s gilt nicht fuer den Elementtyp %d: seine "
                      "Parameter ep enthalten die Masse bereits.",
                      static_cast<int>(type));
        return 0;
    }
    return 1;
}

} // namespace torvak
