function r = cantilever_outputs()
% The cantilever of examples/cantilever_beam.m (20 beams with consistent
% mass, clamped at x = 0, 4 modes) through the torvak_s found on the path,
% once with each solver, with all four outputs. A struct with one field per
% solver, each holding nconv, omega, modes, status, residual, K and M (full)
% and the report with its durations masked.
  nel = 20;
  nnode = nel + 1;
  EI = 210e9 * 0.04 * 0.01^3 / 12;
  mu = 7850 * 0.04 * 0.01;
  xy = linspace(0, 1, nnode)';
  km = [(1:nel)' (2:nnode)'];
  ep = repmat([EI mu], nel, 1);
  kr = zeros(nnode, 2);
  kr(1, :) = 1;
  for solver = {'inverse', 'lanczos'}
    c = torvak_outputs(4, 4, xy, km, ep, kr, struct('solver', solver{1}));
    if c.nconv ~= 4 || ~strcmp(c.info.status, 'converged')
      error('cantilever_outputs: solver %s found %d of 4 modes (%s)', ...
            solver{1}, c.nconv, c.info.status);
    end
    r.(solver{1}) = struct('nconv', c.nconv, 'omega', c.omega, 'modes', c.modes, ...
                           'status', c.info.status, 'residual', c.info.residual, ...
                           'K', full(c.info.K), 'M', full(c.info.M), ...
                           'report', mask_durations(c.report));
  end
end
