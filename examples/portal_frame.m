% Portal frame: a one-storey steel frame of 6 m span and 4 m height, its two
% columns (HEB 200) clamped at the ground and rigidly joined to the beam
% (IPE 300), which carries a roof of 10 t. Columns and beam are plane frame
% members with consistent mass (type 10020); the roof is lumped onto the
% nodes of the beam. Prints the lowest frequencies (rad/s, Hz and the period
% in s), checks the sway frequency against slope-deflection theory, and
% saves the first mode shapes, drawn by torvak_plot, as
% portal_frame_modes.png in the current directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, portal_frame_model, offscreen_figure
find_torvak();

% The model (examples/lib/portal_frame_model.m): nodes up the left column,
% across the beam and down the right column; ep holds EI, EA, mu; the feet
% are clamped; the roof is lumped onto the beam's nodes in ux and uy.
frame = portal_frame_model(4.0, 10000);
xy = frame.xy;  km = frame.km;  ep = frame.ep;  kr = frame.kr;  mk = frame.mk;
h = frame.h;  span = frame.span;  roof = frame.roof;  top = frame.top;
nnode = size(xy, 1);
nelem = size(km, 1);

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

% Check: the first mode is the sway of the roof, against slope-deflection
% theory with members rigid along their axes (see portal_frame_model.m).
sway = frame.sway;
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
