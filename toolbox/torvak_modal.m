function s = torvak_modal(omega, modes, M, r)
% TORVAK_MODAL  Frequencies, periods, participation factors and effective masses of modes.
%
%   s = torvak_modal(omega, modes, M)
%   s = torvak_modal(omega, modes, M, r)
%   torvak_modal(omega, modes, M, r)
%
%   Takes the circular frequencies and mode shapes of a model, as torvak_s
%   returns them, with its mass matrix, and computes the frequencies in Hz,
%   the periods, the modes scaled to unit modal mass and, for a direction of
%   ground motion given by r, the participation factors and effective modal
%   masses with their share of the total mass. Called without an output it
%   prints these as a table instead.
%
%   INPUTS
%
%   omega   1 x k, circular frequencies in rad/s, >= 0 (the second output
%           of torvak_s; a column serves as well).
%   modes   n x k, column i the mode shape of omega(i) over all n =
%           nnode*ndof DOFs (the third output of torvak_s), in any scaling:
%           unit length, unit modal mass or any other, either sign.
%   M       n x n mass matrix over the same DOFs in the same row order,
%           full or sparse: info.M of
%           [nconv, omega, modes, info] = torvak_s(..., options).
%   r       n x 1, the DOF-influence vector: the displacement of every DOF
%           when the ground moves by a unit length in the chosen direction
%           and the model moves with it as a rigid body (1 at the
%           translations in that direction, 0 elsewhere; see
%           torvak_direction). Optional: without it (or with []) only the
%           frequencies, periods, modal masses and scaled modes are
%           computed. The supported DOFs keep their 1, see TOTAL MASS.
%
%   OUTPUTS
%
%   s       a struct; each field is a 1 x k row (mode i in column i)
%           unless said otherwise:
%     omega       the circular frequencies as given, rad/s
%     f           frequencies omega / (2*pi), Hz
%     T           periods 2*pi / omega, s (Inf for omega = 0)
%     modes       n x k, the modes scaled to unit modal mass,
%                 modes(:, i)' * M * modes(:, i) = 1, each keeping the sign
%                 of the given mode
%     modal_mass  phi_i' * M * phi_i of the given modes phi_i (before the
%                 scaling; 1 for modes that were mass-normalised already)
%     total_mass  r' * M * r, a scalar: the total mass that moves in the
%                 direction of r (see TOTAL MASS)
%     gamma       participation factors of the given modes,
%                 phi_i' * M * r / (phi_i' * M * phi_i): the ground motion
%                 excites mode i as a single-DOF oscillator with the
%                 displacement gamma(i) times the ground's, in the units of
%                 the given mode. They scale with 1 / (scale of phi_i)
%                 and change sign with phi_i.
%     gamma_mass  participation factors of the mass-normalised s.modes,
%                 s.modes(:, i)' * M * r, independent of the given scaling
%                 but for the sign (the column Gamma of the table)
%     m_eff       effective modal masses (phi_i' * M * r)^2 /
%                 (phi_i' * M * phi_i) = gamma_mass.^2, independent of the
%                 scaling and sign of the modes, in the mass unit of M
%     fraction    m_eff / total_mass
%     cumulative  cumsum(fraction): the share of the total mass carried by
%                 modes 1 ... i
%   Without r the fields total_mass, gamma, gamma_mass, m_eff, fraction
%   and cumulative are [].
%
%   Without an output the table is printed: mode number, omega in rad/s,
%   f in Hz, T in s, Gamma (gamma_mass), m_eff, fraction and cumulative
%   fraction in %, then the total mass (without r: the first four columns).
%
%   TOTAL MASS
%
%   The fractions refer to r' * M * r over ALL DOFs, the supported ones
%   included: with r = 1 at every translation in the direction, that is the
%   physical total mass of the model in that direction (for a consistent
%   mass matrix, mu times the length of the members), the usual basis of the
%   check that the modes taken into account carry 90 % of the mass. The
%   modes of torvak_s are zero at the supported DOFs, and the effective
%   masses of ALL modes of a model then sum to the total mass minus the
%   mass that moves with the supports: for lumped masses (nodal masses mk)
%   exactly the mass at the supported DOFs, so the sum is the mass at the
%   free DOFs; for a consistent mass matrix also the share of the members
%   next to the supports that the free DOFs cannot carry, the mass
%   r_s' * (M_ss - M_sf * inv(M_ff) * M_fs) * r_s (s the supported DOFs,
%   f the free ones). Do not set r to 0 at the supports: with a consistent
%   mass matrix that also drops the excitation through the coupling M_fs
%   and gives wrong participation factors.
%
%   The modes should be M-orthogonal, as those of torvak_s are; the
%   function does not orthogonalise them. The effective masses of distinct
%   modes then add up, which the cumulative fraction relies on.
%
%   ERRORS
%
%   torvak_modal:nargin      fewer than three inputs.
%   torvak_modal:notNumeric  an input is not a real numeric array.
%   torvak_modal:size        omega not a vector; modes not n x k with
%                            k = numel(omega); M not n x n; r not a vector
%                            of n values.
%   torvak_modal:value       a value NaN or Inf; a negative omega.
%   torvak_modal:modalMass   phi_i' * M * phi_i <= 0 for some mode (a zero
%                            mode, a mode only at massless DOFs, or M not
%                            positive): its scaling and participation are
%                            undefined, so this is an error, not NaN.
%   torvak_modal:totalMass   r' * M * r <= 0: no mass moves along r (r zero,
%                            or the direction has no mass).
%
%   EXAMPLE
%
%     % A cantilever of 40 beam elements with consistent mass (type 10015),
%     % clamped at x = 0: the first four modes in the deflection w ('y').
%     ne = 40;  xy = linspace(0, 2, ne + 1)';  km = [(1:ne)', (2:ne + 1)'];
%     ep = repmat([3 1.5], ne, 1);  kr = zeros(ne + 1, 2);  kr(1, :) = 1;
%     [nconv, omega, modes, info] = torvak_s(4, xy, km, ep, kr, ...
%                                            struct('report', false));
%     r = torvak_direction('y', ne + 1, 2, 1);
%     torvak_modal(omega, modes, info.M, r)   % prints the table
%     s = torvak_modal(omega, modes, info.M, r);
%     s.fraction      % 0.6131 0.1883 0.0647 0.0331 of the mass 1.5 * 2
%     s.cumulative    % 0.6131 0.8014 0.8661 0.8992

  if nargin < 3
    error('torvak_modal:nargin', ['torvak_modal: three or four inputs expected: ' ...
          'omega, modes, M, r.']);
  end
  have_r = nargin == 4 && ~isempty(r);
  check_numeric(omega, 'omega');
  check_numeric(modes, 'modes');
  check_numeric(M, 'M');
  [n, k] = size(modes);
  if ~(isvector(omega) || isempty(omega))
    error('torvak_modal:size', 'torvak_modal: omega must be a vector (1 x k).');
  end
  if ndims(modes) > 2 || k ~= numel(omega)
    error('torvak_modal:size', ['torvak_modal: modes must have one column per value of ' ...
          'omega: %d columns for %d frequencies.'], k, numel(omega));
  end
  if ~isequal(size(M), [n n])
    error('torvak_modal:size', ['torvak_modal: M must be %d x %d (the rows of modes), ' ...
          'not %d x %d.'], n, n, size(M, 1), size(M, 2));
  end
  if ~all(isfinite(omega)) || ~all(isfinite(modes(:))) || ~all(isfinite(nonzeros(M)))
    error('torvak_modal:value', 'torvak_modal: omega, modes and M must hold finite values.');
  end
  if any(omega < 0)
    error('torvak_modal:value', 'torvak_modal: omega must be >= 0.');
  end
  if have_r
    check_numeric(r, 'r');
    if ~isvector(r) || numel(r) ~= n
      error('torvak_modal:size', ['torvak_modal: r must be a vector of %d values ' ...
            '(the rows of modes).'], n);
    end
    if ~all(isfinite(r))
      error('torvak_modal:value', 'torvak_modal: r must hold finite values.');
    end
  end

  omega = double(full(omega(:).'));
  modes = double(full(modes));
  M = double(M);
  mm = full(sum(modes .* (M * modes), 1));
  bad = find(mm <= 0);
  if ~isempty(bad)
    error('torvak_modal:modalMass', ['torvak_modal: mode %d has the modal mass ' ...
          'phi''*M*phi = %g: it cannot be scaled to unit modal mass.'], bad(1), mm(bad(1)));
  end
  s.omega = omega;
  s.f = omega / (2 * pi);
  s.T = 2 * pi ./ omega;
  s.modes = modes ./ repmat(sqrt(mm), n, 1);
  s.modal_mass = mm;
  s.total_mass = [];
  s.gamma = [];
  s.gamma_mass = [];
  s.m_eff = [];
  s.fraction = [];
  s.cumulative = [];
  if have_r
    Mr = full(M * double(r(:)));
    s.total_mass = double(r(:))' * Mr;
    if ~(s.total_mass > 0)
      error('torvak_modal:totalMass', ['torvak_modal: r''*M*r = %g: no mass moves along r ' ...
            '(see torvak_direction).'], s.total_mass);
    end
    L = Mr' * modes;                   % phi_i' * M * r
    s.gamma = L ./ mm;
    s.gamma_mass = L ./ sqrt(mm);
    s.m_eff = L .^ 2 ./ mm;
    s.fraction = s.m_eff / s.total_mass;
    s.cumulative = cumsum(s.fraction);
  end
  if nargout == 0
    print_table(s, have_r);
    clear('s');
  end
end

function check_numeric(v, name)
  if ~isnumeric(v) || ~isreal(v)
    error('torvak_modal:notNumeric', 'torvak_modal: %s must be a real numeric array.', name);
  end
end

function print_table(s, have_r)
  if have_r
    fprintf('%5s %13s %12s %12s %12s %12s %8s %8s\n', 'mode', 'omega [rad/s]', 'f [Hz]', ...
            'T [s]', 'Gamma', 'm_eff', '%', 'cum. %');
    fprintf('%5d %13.6g %12.6g %12.6g %12.6g %12.6g %8.2f %8.2f\n', [1:numel(s.omega); s.omega; ...
            s.f; s.T; s.gamma_mass; s.m_eff; 100 * s.fraction; 100 * s.cumulative]);
    fprintf(['total mass r''*M*r = %.6g; Gamma and m_eff of the modes scaled to ' ...
             'unit modal mass\n'], s.total_mass);
  else
    fprintf('%5s %13s %12s %12s\n', 'mode', 'omega [rad/s]', 'f [Hz]', 'T [s]');
    fprintf('%5d %13.6g %12.6g %12.6g\n', [1:numel(s.omega); s.omega; s.f; s.T]);
  end
end
