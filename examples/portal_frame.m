% Portal frame: a one-storey steel frame of 6 m span and 4 m height, its two
% columns (HEB 200) clamped at the ground and rigidly joined to the beam
% (IPE 300), which carries a roof of 10 t. Columns and beam are plane frame
% members with consistent mass (type 10020); the roof is lumped onto the
% nodes of the beam. Prints the lowest frequencies (rad/s, Hz and the period
% in s), checks the sway frequency against slope-deflection theory, and
% saves the first mode shapes, drawn by torvak_plot, as
% portal_frame_modes.png in the current directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % offscreen_figure
if exist('torvak_s') ~= 3
  addpath(fullfile(here, '..', 'build'));
end
if exist('torvak_plot', 'file') ~= 2
  addpath(fullfile(here, '..', 'toolbox'));
end

h = 4.0;  span = 6.0;      % column height, beam length [m]
E = 210e9;                 % Young's modulus [N/m^2]
I_col = 5696e-8;  A_col = 78.1e-4;  mu_col = 61.3;    % HEB 200: I [m^4],
I_beam = 8356e-8;  A_beam = 53.8e-4;  mu_beam = 42.2; % A [m^2], mass [kg/m]
roof = 10000;              % roof mass [kg]
ncol = 8;  nbeam = 12;     % elements per column and in the beam

% Nodes along the frame: up the left column, across the beam, down the
% right column. Consecutive numbers keep the band of K narrow.
s = (0:ncol)' / ncol;
t = (1:nbeam - 1)' / nbeam;
xy = [zeros(ncol + 1, 1), h * s;               % left column, bottom to top
      span * t, h * ones(nbeam - 1, 1);        % inner nodes of the beam
      span * ones(ncol + 1, 1), h * (1 - s)];  % right column, top to bottom
nnode = size(xy, 1);
km = [(1:nnode - 1)' (2:nnode)'];              % element e joins e and e + 1
nelem = size(km, 1);
beam = ncol + (1:nbeam);                       % the elements of the beam
column = setdiff(1:nelem, beam);

% Columns of ep: EI, EA, mu (mass per unit length).
ep = zeros(nelem, 3);
ep(column, :) = repmat([E * I_col, E * A_col, mu_col], numel(column), 1);
ep(beam, :) = repmat([E * I_beam, E * A_beam, mu_beam], nbeam, 1);

% DOFs per node: ux, uy, theta. Both column feet are clamped.
kr = zeros(nnode, 3);
kr([1 nnode], :) = 1;

% The roof mass, spread along the beam (half a share at each corner); it
% moves with the nodes in ux and uy and has no rotary inertia.
top = ncol + 1:ncol + nbeam + 1;               % nodes of the beam
share = roof / nbeam * ones(numel(top), 1);
share([1 end]) = share([1 end]) / 2;
mk = zeros(nnode, 3);
mk(top, 1:2) = [share share];

neig = 5;
[nconv, omega, modes] = torvak_s(neig, xy, km, ep, kr, mk);
if nconv < neig
  error('portal_frame: only %d of %d eigenpairs were found', nconv, neig);
end

fprintf('\nPortal frame: span %g m, height %g m, %d elements, roof %g kg\n\n', ...
        span, h, nelem, roof);
f = omega / (2 * pi);                 % frequencies [Hz]
fprintf('mode   omega [rad/s]     f [Hz]      T [s]\n');
for i = 1:nconv
  fprintf('%4d   %13.4f   %8.4f   %8.5f\n', i, omega(i), f(i), 1 / f(i));
end
fprintf('\n');

% Check: the first mode is the sway of the roof. Slope-deflection with rigid
% members in their axial direction gives the frame's sway stiffness
%   k = 24 E I_col / h^3 * (a + 6 b) / (4 a + 6 b),  a = I_col / h, b = I_beam / span,
% and the swaying mass is the roof and the beam plus about 13/35 of the
% columns, which move along with the top.
a = I_col / h;  b = I_beam / span;
k = 24 * E * I_col / h^3 * (a + 6 * b) / (4 * a + 6 * b);
m = roof + mu_beam * span + 2 * 13 / 35 * mu_col * h;
sway = sqrt(k / m);
fprintf('Sway frequency by slope-deflection: %.4f rad/s; the frame: %.4f rad/s\n', ...
        sway, omega(1));
if abs(omega(1) - sway) > 0.02 * sway
  error('portal_frame: omega1 = %g deviates from the sway estimate %g', omega(1), sway);
end
% In the sway the whole beam moves sideways alike, up to its small axial
% strain.
u = reshape(modes(:, 1), 3, nnode)';           % row k: ux, uy, theta of node k
if any(abs(u(top, 1) - u(top(1), 1)) > 0.01 * abs(u(top(1), 1)))
  error('portal_frame: the beam does not sway as a whole in the first mode');
end

% Pictures of the first four mode shapes: the frame at rest dashed, the
% displaced frame solid, its largest displacement drawn as 1 m (1/6 of the
% span); the rotations are not drawn.
[fig, device] = offscreen_figure(9, 7);
for i = 1:4
  subplot(2, 2, i);
  torvak_plot(xy, km, modes(:, i), 3, 'Scale', 1 / span);
  axis([-1.5 span + 1.5 -0.5 h + 1.5]);
  title(sprintf('Mode %d: %.2f Hz', i, f(i)));
  xlabel('x [m]');
  ylabel('y [m]');
end
print(fig, 'portal_frame_modes.png', device);
close(fig);
fprintf('Mode shapes written to portal_frame_modes.png\n');
