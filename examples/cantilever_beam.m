% Cantilever beam: a steel strip of 1 m, clamped at its left end, modelled
% by 20 beam elements with consistent mass (type 10015). Prints the lowest
% four bending frequencies (rad/s, Hz and the period in s) beside those of
% Euler-Bernoulli theory and saves the mode shapes, drawn by torvak_plot, as
% cantilever_beam_modes.png in the current directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, offscreen_figure
find_torvak();

L = 1.0;                 % length [m]
b = 0.04;  h = 0.01;     % width and height of the cross-section [m]
E = 210e9;               % Young's modulus [N/m^2]
rho = 7850;              % density [kg/m^3]
EI = E * b * h^3 / 12;   % bending stiffness [N m^2]
mu = rho * b * h;        % mass per unit length [kg/m]

nel = 20;                          % elements
nnode = nel + 1;
xy = linspace(0, L, nnode)';       % one coordinate per node: x
km = [(1:nel)' (2:nnode)'];        % element e joins nodes e and e + 1
ep = repmat([EI mu], nel, 1);      % columns: EI, mu
kr = zeros(nnode, 2);              % DOFs per node: w, theta
kr(1, :) = 1;                      % clamped: w = theta = 0 at x = 0

neig = 4;
[nconv, omega, modes] = torvak_s(neig, xy, km, ep, kr);
if nconv < neig
  error('cantilever_beam: only %d of %d eigenpairs were found', nconv, neig);
end

% Euler-Bernoulli: omega_i = (beta_i L)^2 sqrt(EI / (mu L^4)).
betaL = [1.875104 4.694091 7.854757 10.995541];
theory = betaL.^2 * sqrt(EI / (mu * L^4));

fprintf('Cantilever beam, %d elements, EI = %g N m^2, mu = %g kg/m\n\n', nel, EI, mu);
f = omega / (2 * pi);                 % frequencies [Hz]
fprintf('mode   omega [rad/s]     f [Hz]      T [s]   theory [rad/s]   rel. deviation\n');
for i = 1:neig
  fprintf('%4d   %13.6f   %8.4f   %8.5f   %14.6f   %14.2e\n', i, omega(i), f(i), 1 / f(i), ...
          theory(i), (omega(i) - theory(i)) / theory(i));
end
fprintf('\n');

% Checks: every frequency close to theory (the higher modes less closely,
% their shorter waves see a coarser mesh), and the clamped end at rest in
% every mode.
deviation = abs(omega - theory) ./ theory;
if deviation(1) > 1e-5 || any(deviation > 1e-3)
  error('cantilever_beam: the frequencies deviate from theory by up to %g', max(deviation));
end
if ~isequal(size(modes), [2 * nnode, neig]) || any(any(modes(1:2, :) ~= 0))
  error('cantilever_beam: the mode shapes do not rest at the clamped end');
end

% Pictures of the mode shapes: the deflection w over the beam at rest
% (dashed), the largest drawn as 0.2 L, each turned so that the tip (row
% 2 * nnode - 1 of a mode) deflects upwards.
[fig, device] = offscreen_figure(9, 7);
for i = 1:neig
  subplot(2, 2, i);
  torvak_plot(xy, km, modes(:, i) * sign(modes(2 * nnode - 1, i)), 2, 'Scale', 0.2);
  axis([0 L -0.3 * L 0.3 * L]);
  grid on;
  title(sprintf('Mode %d: %.2f Hz', i, f(i)));
  ylabel('w (scaled) [m]');
  if i > 2
    xlabel('x [m]');
  end
end
print(fig, 'cantilever_beam_modes.png', device);
close(fig);
fprintf('Mode shapes written to cantilever_beam_modes.png\n');
