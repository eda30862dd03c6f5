% Plane truss bridge: a steel footbridge of 24 m span, a Pratt truss of six
% panels of 4 m and 3 m depth, pinned at its left end and on a roller at its
% right end. Its 21 bars are plane truss bars (type 10) whose mass per unit
% length rho A the option density gives; the deck rests on floor beams at
% the nodes of the bottom chord, so its mass is nodal. Prints the lowest
% frequencies (rad/s, Hz and the period in s),
% checks the first mode's shape and frequency against a simple beam model,
% and saves the first mode shapes, drawn by torvak_plot, as
% plane_truss_bridge_modes.png in the current directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, offscreen_figure
find_torvak();

npanel = 6;  panel = 4.0;  depth = 3.0;   % panels, panel length, depth [m]
span = npanel * panel;
E = 210e9;                % Young's modulus [N/m^2]
rho = 7850;               % density of steel [kg/m^3]
A_chord = 60e-4;          % cross-section of chords and end posts [m^2]
A_web = 30e-4;            % cross-section of verticals and diagonals [m^2]
deck = 1500;              % mass of the deck, carried by the bottom chord [kg/m]

% Nodes, numbered column by column (bottom node, then top node) so that the
% nodes of every bar have close numbers: that keeps the band of K narrow.
% Column c stands at x = (c - 1) * panel; the end columns have no top node.
xy = zeros(0, 2);
bottom = zeros(1, npanel + 1);
top = zeros(1, npanel + 1);
for c = 1:npanel + 1
  xy(end + 1, :) = [(c - 1) * panel, 0];
  bottom(c) = size(xy, 1);
  if c > 1 && c <= npanel
    xy(end + 1, :) = [(c - 1) * panel, depth];
    top(c) = size(xy, 1);
  end
end
nnode = size(xy, 1);

% Bars: node pairs and cross-sections.
km = zeros(0, 2);
A = zeros(0, 1);
for c = 1:npanel                                   % bottom chord
  km(end + 1, :) = [bottom(c) bottom(c + 1)];  A(end + 1, 1) = A_chord;
end
for c = 2:npanel - 1                               % top chord
  km(end + 1, :) = [top(c) top(c + 1)];        A(end + 1, 1) = A_chord;
end
km(end + 1, :) = [bottom(1) top(2)];               % sloping end posts
A(end + 1, 1) = A_chord;
km(end + 1, :) = [top(npanel) bottom(npanel + 1)];
A(end + 1, 1) = A_chord;
for c = 2:npanel                                   % verticals
  km(end + 1, :) = [bottom(c) top(c)];         A(end + 1, 1) = A_web;
end
for c = 2:npanel - 1                               % diagonals, falling
  if c <= npanel / 2                               % towards mid-span
    km(end + 1, :) = [top(c) bottom(c + 1)];
  else
    km(end + 1, :) = [bottom(c) top(c + 1)];
  end
  A(end + 1, 1) = A_web;
end
nbar = size(km, 1);
ep = E * A;                        % one column: axial stiffness EA [N]

% Supports. DOFs per node: ux, uy.
kr = zeros(nnode, 2);
kr(bottom(1), :) = [1 1];          % pin: ux = uy = 0
kr(bottom(end), 2) = 1;            % roller: uy = 0

% Masses: the bars' own, rho A per unit length, one value per bar, as their
% consistent mass matrices (the default of the option mass); the deck at the
% bottom nodes (half a panel at each end, a whole panel inside), moving with
% them in both directions.
opts = struct('density', rho * A);
m = zeros(nnode, 1);
m(bottom) = deck * panel;
m(bottom([1 end])) = deck * panel / 2;
mk = [m m];

neig = 6;
[nconv, omega, modes, info] = torvak_s(neig, xy, km, ep, kr, mk, opts);
if nconv < neig
  error('plane_truss_bridge: only %d of %d eigenpairs were found', nconv, neig);
end

% The total mass, bars and deck: that of a rigid translation in x.
r = torvak_direction('x', nnode, 2, 2);
mass = r' * info.M * r;
fprintf('\nPlane truss bridge: span %g m, %d nodes, %d bars, mass %.0f kg\n\n', ...
        span, nnode, nbar, mass);
f = omega / (2 * pi);                 % frequencies [Hz]
fprintf('mode   omega [rad/s]     f [Hz]      T [s]\n');
for i = 1:nconv
  fprintf('%4d   %13.4f   %8.4f   %8.5f\n', i, omega(i), f(i), 1 / f(i));
end
fprintf('\n');

% Checks. The mode shapes are orthogonal with respect to the mass matrix,
% the bars' and the deck's as assembled (info.M).
G = modes' * info.M * modes;
off = G - diag(diag(G));
if max(abs(off(:))) > 1e-8 * max(abs(diag(G)))
  error('plane_truss_bridge: the mode shapes are not M-orthogonal');
end

% The first mode is the first bending mode of the bridge: every node of the
% bottom chord deflects to the same side, the one at mid-span the most.
w = modes(2 * bottom(2:end - 1), 1);
w = w * sign(w(npanel / 2));
if any(w <= 0) || max(w) > w(npanel / 2)
  error('plane_truss_bridge: the first mode is not the first bending mode');
end

% A simply supported beam whose bending stiffness comes from the two chords
% alone, EI = E * A_chord * depth^2 / 2, with the bridge's mass spread over
% the span: omega = pi^2 sqrt(EI / (mu span^4)). The truss is softer than
% that beam (its web deforms too), so it vibrates somewhat lower.
beam = pi^2 * sqrt(E * A_chord * depth^2 / 2 / (mass / span * span^4));
fprintf('Beam estimate of the first mode: %.4f rad/s; the truss: %.4f rad/s\n', ...
        beam, omega(1));
if omega(1) > beam || omega(1) < 0.7 * beam
  error('plane_truss_bridge: omega1 = %g is far from the beam estimate %g', ...
        omega(1), beam);
end

% Pictures of the first four mode shapes: the bridge at rest dashed, the
% displaced bridge solid, its largest displacement drawn as 1.5 m (1/16 of
% the span).
[fig, device] = offscreen_figure(8, 10);
for i = 1:4
  subplot(4, 1, i);
  torvak_plot(xy, km, modes(:, i), 2, 'Scale', 1.5 / span);
  axis([-1 span + 1 -2.5 depth + 2]);
  title(sprintf('Mode %d: %.2f Hz', i, f(i)));
  ylabel('y [m]');
end
xlabel('x [m]');
print(fig, 'plane_truss_bridge_modes.png', device);
close(fig);
fprintf('Mode shapes written to plane_truss_bridge_modes.png\n');
