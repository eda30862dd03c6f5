function [omega1, omega2, sway, modes, frame] = portal_frame_design(h, roof)
% PORTAL_FRAME_DESIGN  Lowest frequencies of one design of a portal frame.
%
%   [omega1, omega2] = portal_frame_design(h, roof)
%   [omega1, omega2, sway, modes, frame] = portal_frame_design(h, roof)
%
%   The steel frame of examples/portal_frame.m with another column height
%   and roof mass: 6 m span, two HEB 200 columns clamped at the ground and
%   rigidly joined to an IPE 300 beam, 8 plane frame members with
%   consistent mass (type 10020) per column and 12 in the beam; the roof is
%   lumped onto the nodes of the beam. One call of torvak_s, without its
%   report. Each call depends on its inputs alone, so a study may run the
%   calls in any order and in any process (pararrayfun, parfor).
%
%   INPUTS
%
%   h      column height [m]
%   roof   roof mass [kg]
%
%   OUTPUTS
%
%   omega1, omega2   the two lowest circular frequencies [rad/s]; the
%                    first is the sway of the roof
%   sway             the sway frequency by slope-deflection theory [rad/s]:
%                    members rigid along their axes, the swaying mass the
%                    roof, the beam and 13/35 of each column
%   modes            the mode shapes of omega1 and omega2 (columns), three
%                    DOFs per node: ux, uy, theta
%   frame            struct with the node coordinates xy and the
%                    incidences km of the model
%
%   EXAMPLE
%
%     [w1, w2, sway] = portal_frame_design(4, 10000);
%     fprintf('f1 = %.3f Hz (theory %.3f Hz)\n', w1 / (2 * pi), sway / (2 * pi));
  span = 6.0;                                           % beam length [m]
  E = 210e9;                                            % [N/m^2]
  I_col = 5696e-8;  A_col = 78.1e-4;  mu_col = 61.3;    % HEB 200: I [m^4],
  I_beam = 8356e-8;  A_beam = 53.8e-4;  mu_beam = 42.2; % A [m^2], mass [kg/m]
  ncol = 8;  nbeam = 12;                                % elements

  % Nodes up the left column, across the beam, down the right column.
  s = (0:ncol)' / ncol;
  t = (1:nbeam - 1)' / nbeam;
  xy = [zeros(ncol + 1, 1), h * s;
        span * t, h * ones(nbeam - 1, 1);
        span * ones(ncol + 1, 1), h * (1 - s)];
  nnode = size(xy, 1);
  km = [(1:nnode - 1)' (2:nnode)'];
  beam = ncol + (1:nbeam);
  ep = repmat([E * I_col, E * A_col, mu_col], nnode - 1, 1);   % EI, EA, mu
  ep(beam, :) = repmat([E * I_beam, E * A_beam, mu_beam], nbeam, 1);
  kr = zeros(nnode, 3);
  kr([1 nnode], :) = 1;                                 % clamped feet
  % The roof moves with the beam nodes in ux and uy, half a share at each
  % corner.
  top = ncol + 1:ncol + nbeam + 1;
  share = roof / nbeam * ones(numel(top), 1);
  share([1 end]) = share([1 end]) / 2;
  mk = zeros(nnode, 3);
  mk(top, 1:2) = [share share];

  [nconv, omega, modes] = torvak_s(2, xy, km, ep, kr, mk, struct('report', false));
  if nconv < 2
    error('portal_frame_design: only %d of 2 eigenpairs for h = %g m, roof = %g kg', ...
          nconv, h, roof);
  end
  omega1 = omega(1);
  omega2 = omega(2);

  a = I_col / h;  b = I_beam / span;
  k = 24 * E * I_col / h^3 * (a + 6 * b) / (4 * a + 6 * b);
  sway = sqrt(k / (roof + mu_beam * span + 2 * 13 / 35 * mu_col * h));
  frame = struct('xy', xy, 'km', km);
end
