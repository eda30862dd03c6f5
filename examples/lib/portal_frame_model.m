function frame = portal_frame_model(h, roof)
% PORTAL_FRAME_MODEL  The portal frame of the examples, for torvak_s.
%
%   frame = portal_frame_model(h, roof)
%
%   A one-storey steel frame of 6 m span: two HEB 200 columns of height h
%   [m], clamped at the ground and rigidly joined to an IPE 300 beam, which
%   carries a roof of mass roof [kg]. Columns and beam are plane frame
%   members with consistent mass (type 10020), 8 per column and 12 in the
%   beam; the roof is lumped onto the nodes of the beam.
%
%   OUTPUTS
%
%   frame   struct with the inputs of torvak_s xy, km, ep, kr, mk (three
%           DOFs per node: ux, uy, theta); top, the nodes of the beam;
%           span, h, roof; and sway, the sway frequency [rad/s] of
%           slope-deflection theory.
%
%   EXAMPLE
%
%     f = portal_frame_model(4, 10000);
%     [nconv, omega] = torvak_s(2, f.xy, f.km, f.ep, f.kr, f.mk);
  span = 6.0;                                           % beam length [m]
  E = 210e9;                                            % Young's modulus [N/m^2]
  I_col = 5696e-8;  A_col = 78.1e-4;  mu_col = 61.3;    % HEB 200: I [m^4],
  I_beam = 8356e-8;  A_beam = 53.8e-4;  mu_beam = 42.2; % A [m^2], mass [kg/m]
  ncol = 8;  nbeam = 12;                                % elements per column, in the beam

  % Nodes along the frame: up the left column, across the beam, down the
  % right column. Consecutive numbers keep the band of K narrow.
  s = (0:ncol)' / ncol;
  t = (1:nbeam - 1)' / nbeam;
  xy = [zeros(ncol + 1, 1), h * s;               % left column, bottom to top
        span * t, h * ones(nbeam - 1, 1);        % inner nodes of the beam
        span * ones(ncol + 1, 1), h * (1 - s)];  % right column, top to bottom
  nnode = size(xy, 1);
  km = [(1:nnode - 1)' (2:nnode)'];              % element e joins e and e + 1
  beam = ncol + (1:nbeam);                       % the elements of the beam

  % Columns of ep: EI, EA, mu (mass per unit length).
  ep = repmat([E * I_col, E * A_col, mu_col], nnode - 1, 1);
  ep(beam, :) = repmat([E * I_beam, E * A_beam, mu_beam], nbeam, 1);

  % Both column feet are clamped.
  kr = zeros(nnode, 3);
  kr([1 nnode], :) = 1;

  % The roof mass, spread along the beam (half a share at each corner); it
  % moves with the nodes in ux and uy and has no rotary inertia.
  top = ncol + 1:ncol + nbeam + 1;               % nodes of the beam
  share = roof / nbeam * ones(numel(top), 1);
  share([1 end]) = share([1 end]) / 2;
  mk = zeros(nnode, 3);
  mk(top, 1:2) = [share share];

  % Slope-deflection with members rigid in their axial direction gives the
  % sway stiffness
  %   k = 24 E I_col / h^3 * (a + 6 b) / (4 a + 6 b),  a = I_col / h, b = I_beam / span,
  % and the swaying mass is the roof and the beam plus about 13/35 of the
  % columns, which move along with the top.
  a = I_col / h;  b = I_beam / span;
  k = 24 * E * I_col / h^3 * (a + 6 * b) / (4 * a + 6 * b);
  sway = sqrt(k / (roof + mu_beam * span + 2 * 13 / 35 * mu_col * h));

  frame = struct('xy', xy, 'km', km, 'ep', ep, 'kr', kr, 'mk', mk, 'top', top, ...
                 'span', span, 'h', h, 'roof', roof, 'sway', sway);
end
