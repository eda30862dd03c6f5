% Gmsh wall: a concrete wall of 1 m x 6 m and 0.2 m thickness, standing on
% its foundation, vibrating in its own plane (plane stress). Gmsh meshes
% examples/gmsh_wall.geo into eight-node quadrangles (type 1416) in a
% folder of its own; torvak_read_msh reads the mesh with its physical
% groups, the group "base" gives the supports and the option density the
% wall's mass, rho h. Prints the lowest frequencies (rad/s, Hz and the
% period in s), checks them against beam and rod theory (the slender wall
% bends like a cantilever and stretches like a rod), and writes into the
% current directory the modes for ParaView (gmsh_wall.vtu, and the
% animation of the first mode, gmsh_wall_mode1.pvd with its frames) and a
% picture of the first modes drawn by torvak_plot (gmsh_wall_modes.png).
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, offscreen_figure
find_torvak();

B = 1.0;  H = 6.0;  thick = 0.2;   % width, height, thickness [m] (B and H as in the .geo)
E = 30e9;  nu = 0.2;               % Young's modulus [N/m^2], Poisson's ratio
rho = 2500;                        % density [kg/m^3]

% The mesh: gmsh writes it into a temporary folder, as MSH 4.1.
[status, text] = system('gmsh --version 2>&1');
if status ~= 0
  error('gmsh_wall: gmsh is needed (Debian: apt-get install gmsh): %s', text);
end
folder = tempname();
mkdir(folder);
msh = fullfile(folder, 'gmsh_wall.msh');
command = sprintf('gmsh -2 "%s" -format msh41 -o "%s"', fullfile(here, 'gmsh_wall.geo'), msh);
if isunix()
  % gmsh without the libraries preloaded into Octave, if any (the project's
  % sanitizer build preloads its runtimes, under which gmsh fails at exit)
  command = ['LD_PRELOAD= ' command];
end
[status, text] = system(command);
if status ~= 0
  error('gmsh_wall: gmsh failed:\n%s', text);
end
[xy, km, groups] = torvak_read_msh(msh, 1416);
delete(msh);
rmdir(folder);
nnode = size(xy, 1);
nelem = size(km, 1);

% The wall stands on its base: both translations held there.
kr = zeros(nnode, 2);
kr(groups.base, :) = 1;
ep = repmat([thick E nu], nelem, 1);   % columns: thickness h, E, nu

% Mass from rho h per unit area. Gmsh's node numbers make a wide band:
% renumber lets torvak_s number the nodes across the wall for its solution.
opts = struct('density', rho * thick, 'renumber', true);
neig = 4;
[nconv, omega, modes, info] = torvak_s(neig, xy, km, ep, kr, opts);
if nconv < neig
  error('gmsh_wall: only %d of %d eigenpairs were found', nconv, neig);
end

% The wall stands along y: it bends sideways (ux) and stretches along y.
up = sum(modes(2:2:end, :).^2, 1);     % the share of uy in each mode
r = torvak_direction('x', nnode, 2, 2);
mass = r' * info.M * r;
fprintf('\nWall %g m x %g m x %g m: %d elements, %d nodes from Gmsh, mass %.1f kg\n', ...
        B, H, thick, nelem, nnode, mass);
fprintf('(half bandwidth %d as Gmsh numbered the nodes, %d renumbered)\n\n', ...
        info.hbw_given, info.hbw);
f = omega / (2 * pi);
fprintf('mode   omega [rad/s]     f [Hz]       T [s]   motion\n');
for i = 1:nconv
  kind = 'bending';
  if up(i) > 0.5
    kind = 'stretching';
  end
  fprintf('%4d   %13.4f   %8.3f   %9.6f   %s\n', i, omega(i), f(i), 1 / f(i), kind);
end
fprintf('\n');

% Checks. The mass is rho h B H, to rounding. A cantilever of the wall's
% cross-section, I = h B^3 / 12, mu = rho h B, bends at 1.875104^2
% sqrt(E I / (mu H^4)); the wall's shear flexibility makes it a little
% softer. A rod clamped at one end stretches at (pi / 2) sqrt(E / rho) / H.
bending = 1.875104^2 * sqrt(E * thick * B^3 / 12 / (rho * thick * B * H^4));
rod = pi / 2 * sqrt(E / rho) / H;
first_rod = find(up > 0.5, 1);
fprintf('Beam theory, first bending: %10.4f rad/s; the wall: %10.4f rad/s\n', bending, omega(1));
fprintf('Rod theory, first stretching: %8.4f rad/s; the wall: %10.4f rad/s\n', ...
        rod, omega(first_rod));
if abs(mass - rho * thick * B * H) > 1e-9 * mass
  error('gmsh_wall: the mass %.6f kg is not rho h B H', mass);
end
if up(1) > 0.5 || abs(omega(1) - bending) > 0.03 * bending
  error('gmsh_wall: the first mode is not the bending of beam theory');
end
if isempty(first_rod) || abs(omega(first_rod) - rod) > 0.01 * rod
  error('gmsh_wall: no stretching mode near the one of rod theory');
end

% For ParaView: the modes, and the first one swinging through its period.
files = torvak_write_vtk('gmsh_wall.vtu', xy, km, 2, modes, omega, 'Animate', 1, 'Frames', 12);
fprintf('Modes written to gmsh_wall.vtu, the first one animated in gmsh_wall_mode1.pvd (%d files)\n', ...
        numel(files));

% Pictures of the first three mode shapes.
[fig, device] = offscreen_figure(9, 6);
for i = 1:3
  subplot(1, 3, i);
  torvak_plot(xy, km, modes(:, i), 2, 'Scale', 0.1);
  axis([-1 B + 1 -0.3 H + 1]);
  title(sprintf('Mode %d: %.1f Hz', i, f(i)));
  xlabel('x [m]');
  ylabel('y [m]');
end
print(fig, 'gmsh_wall_modes.png', device);
close(fig);
fprintf('Mode shapes written to gmsh_wall_modes.png\n');
