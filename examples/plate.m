% Plate: a steel plate of 2 m x 0.2 m and 10 mm thickness, clamped along its
% left short edge, vibrating in its own plane (plane stress). It is meshed
% with 20 x 2 eight-node quadrilaterals (type 1416); the option density
% gives them the plate's mass per unit area, rho h. Prints the lowest
% frequencies (rad/s, Hz and the period in s), checks them against beam and
% rod theory (the long, slender plate bends like a cantilever beam and
% stretches like a rod), and saves the first mode shapes, drawn by
% torvak_plot, as plate_modes.png in the current directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, offscreen_figure
find_torvak();

L = 2.0;  H = 0.2;  thick = 0.01;   % length, height, thickness [m]
E = 210e9;  nu = 0.3;               % Young's modulus [N/m^2], Poisson's ratio
rho = 7850;                         % density [kg/m^3]
nx = 20;  ny = 2;                   % elements along and across the plate
dx = L / nx;  dy = H / ny;

% Nodes on a grid at half the element size, without the element centres,
% numbered column by column from the bottom (across the short side: that
% keeps the band of K narrow). node(r, c) is the number of grid point (r, c).
node = zeros(2 * ny + 1, 2 * nx + 1);
xy = zeros(0, 2);
for c = 1:2 * nx + 1
  for r = 1:2 * ny + 1
    if mod(c, 2) == 0 && mod(r, 2) == 0
      continue;                     % the centre of an element
    end
    xy(end + 1, :) = [(c - 1) * dx / 2, (r - 1) * dy / 2];
    node(r, c) = size(xy, 1);
  end
end
nnode = size(xy, 1);

% Elements. The node order of type 1416 follows its natural square: corners
% (1, 1), (1, -1), (-1, 1), (-1, -1), then the mid-sides (1, 0), (-1, 0),
% (0, 1), (0, -1). With the first natural axis along x and the second along
% y, node 1 is the top right corner, node 4 the bottom left one.
km = zeros(nx * ny, 8);
nelem = 0;
for i = 1:nx
  for j = 1:ny
    c = 2 * i - 1;  r = 2 * j - 1;  % grid point of the bottom left corner
    nelem = nelem + 1;
    km(nelem, :) = [node(r + 2, c + 2), node(r, c + 2), node(r + 2, c), node(r, c), ...
                    node(r + 1, c + 2), node(r + 1, c), node(r + 2, c + 1), node(r, c + 1)];
  end
end
ep = repmat([thick E nu], nelem, 1);   % columns: thickness h, E, nu

% DOFs per node: ux, uy. The left edge x = 0 is clamped.
kr = zeros(nnode, 2);
kr(xy(:, 1) == 0, :) = 1;

% Mass: rho h per unit area, the element's consistent mass matrix (the
% default; mass = 'lumped' would give its HRZ diagonal instead). No nodal
% masses are needed.
opts = struct('density', rho * thick);

neig = 4;
[nconv, omega, modes, info] = torvak_s(neig, xy, km, ep, kr, opts);
if nconv < neig
  error('plate: only %d of %d eigenpairs were found', nconv, neig);
end

% Which way does each mode move? The share of ux in its squared length.
along = sum(modes(1:2:end, :).^2, 1);

% The total mass is that of a rigid translation in x: r'*M*r with the
% assembled M, rho h L H.
r = torvak_direction('x', nnode, 2, 2);
mass = r' * info.M * r;
fprintf('\nPlate %g m x %g m x %g m, %d elements, %d nodes, mass %.1f kg\n\n', ...
        L, H, thick, nelem, nnode, mass);
f = omega / (2 * pi);                 % frequencies [Hz]
fprintf('mode   omega [rad/s]     f [Hz]       T [s]   motion\n');
for i = 1:nconv
  kind = 'bending';
  if along(i) > 0.5
    kind = 'stretching';
  end
  fprintf('%4d   %13.4f   %8.3f   %9.6f   %s\n', i, omega(i), f(i), 1 / f(i), kind);
end
fprintf('\n');

% Checks. A cantilever beam of the plate's cross-section, I = h H^3 / 12 and
% mass mu = rho h H per metre, bends at omega1 = 1.875104^2 sqrt(E I / (mu L^4));
% a rod clamped at one end stretches at omega = (pi / 2) sqrt(E / rho) / L.
% The plate's shear flexibility makes it a little softer than the beam.
bending = 1.875104^2 * sqrt(E * thick * H^3 / 12 / (rho * thick * H * L^4));
rod = pi / 2 * sqrt(E / rho) / L;
first_rod = find(along > 0.5, 1);
fprintf('Beam theory, first bending: %10.4f rad/s; the plate: %10.4f rad/s\n', ...
        bending, omega(1));
fprintf('Rod theory, first stretching: %8.4f rad/s; the plate: %10.4f rad/s\n', ...
        rod, omega(first_rod));
if along(1) > 0.5 || abs(omega(1) - bending) > 0.02 * bending
  error('plate: the first mode is not the bending of beam theory');
end
if isempty(first_rod) || abs(omega(first_rod) - rod) > 0.01 * rod
  error('plate: no stretching mode near the one of rod theory');
end

% Pictures of the first four mode shapes: the elements displaced (filled)
% and their outlines at rest (dashed), the largest displacement drawn as
% 0.2 m (a tenth of the length). Each outline runs through the corners and
% mid-sides in turn.
[fig, device] = offscreen_figure(11, 5);
for i = 1:4
  subplot(2, 2, i);
  torvak_plot(xy, km, modes(:, i), 2, 'Scale', 0.2 / L);
  axis([-0.1 L + 0.3 -0.3 H + 0.3]);
  title(sprintf('Mode %d: %.1f Hz', i, f(i)));
  xlabel('x [m]');
  ylabel('y [m]');
end
print(fig, 'plate_modes.png', device);
close(fig);
fprintf('Mode shapes written to plate_modes.png\n');
