function [omega1, omega2, sway, modes, frame] = portal_frame_design(h, roof)
% PORTAL_FRAME_DESIGN  Lowest frequencies of one design of a portal frame.
%
%   [omega1, omega2] = portal_frame_design(h, roof)
%   [omega1, omega2, sway, modes, frame] = portal_frame_design(h, roof)
%
%   The portal frame of portal_frame_model (6 m span, HEB 200 columns of
%   height h, IPE 300 beam, a roof of mass roof), one call of torvak_s for
%   its two lowest modes, without the report. Each call depends on its
%   inputs alone, so a study may run the calls in any order and in any
%   process (pararrayfun, parfor).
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
%   sway             the sway frequency by slope-deflection theory [rad/s]
%   modes            the mode shapes of omega1 and omega2 (columns), three
%                    DOFs per node: ux, uy, theta
%   frame            the model, as portal_frame_model returns it
%
%   EXAMPLE
%
%     [w1, w2, sway] = portal_frame_design(4, 10000);
%     fprintf('f1 = %.3f Hz (theory %.3f Hz)\n', w1 / (2 * pi), sway / (2 * pi));
  f = portal_frame_model(h, roof);
  [nconv, omega, modes] = torvak_s(2, f.xy, f.km, f.ep, f.kr, f.mk, struct('report', false));
  if nconv < 2
    error('portal_frame_design: only %d of 2 eigenpairs for h = %g m, roof = %g kg', ...
          nconv, h, roof);
  end
  omega1 = omega(1);
  omega2 = omega(2);

  sway = f.sway;
  frame = f;
end
