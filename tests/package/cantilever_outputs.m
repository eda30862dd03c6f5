function r = cantilever_outputs()
% The cantilever of examples/cantilever_beam.m (20 beams with consistent
% mass, clamped at x = 0, 4 modes) through the torvak_s found on the path,
% once with each solver on the band and once with the Lanczos solver on
% sparse storage, with all four outputs. A struct with one field per call
% (inverse, lanczos, lanczos_sparse), each holding nconv, omega, modes,
% status, residual, K and M (full) and the report with its durations
% masked. A module built without CHOLMOD refuses sparse storage: that call
% then holds the error message as its status and no numbers. The field eigs
% holds torvak_eigs's pairs of the Lanczos call's K and M on the free DOFs
% (nconv, omega the eigenvalues, modes the vectors, status, residual).
  nel = 20;
  nnode = nel + 1;
  EI = 210e9 * 0.04 * 0.01^3 / 12;
  mu = 7850 * 0.04 * 0.01;
  xy = linspace(0, 1, nnode)';
  km = [(1:nel)' (2:nnode)'];
  ep = repmat([EI mu], nel, 1);
  kr = zeros(nnode, 2);
  kr(1, :) = 1;
  % name, options, the storage that runs
  calls = {'inverse',        struct('solver', 'inverse'),                        'band'
           'lanczos',        struct('solver', 'lanczos'),                        'band'
           'lanczos_sparse', struct('solver', 'lanczos', 'storage', 'sparse'),   'sparse'};
  for i = 1:size(calls, 1)
    [name, opts, storage] = calls{i, :};
    try
      c = torvak_outputs(4, 4, xy, km, ep, kr, opts);
    catch err
      if ~strcmp(storage, 'sparse') || ~strcmp(err.identifier, 'torvak_s:options') ...
         || isempty(strfind(err.message, 'CHOLMOD'))
        rethrow(err);
      end
      r.(name) = struct('nconv', 0, 'omega', [], 'modes', [], 'status', err.message, ...
                        'residual', [], 'K', [], 'M', [], 'report', '');
      continue;
    end
    if c.nconv ~= 4 || ~strcmp(c.info.status, 'converged') || ~strcmp(c.info.storage, storage)
      error('cantilever_outputs: %s found %d of 4 modes (%s) in %s storage', ...
            name, c.nconv, c.info.status, c.info.storage);
    end
    r.(name) = struct('nconv', c.nconv, 'omega', c.omega, 'modes', c.modes, ...
                      'status', c.info.status, 'residual', c.info.residual, ...
                      'K', full(c.info.K), 'M', full(c.info.M), ...
                      'report', mask_durations(c.report));
  end
  % The cantilever's own K and M, through torvak_eigs.
  free = find(reshape(kr', [], 1) ~= 1);
  [lambda, V, info] = torvak_eigs(r.lanczos.K(free, free), r.lanczos.M(free, free), 4);
  r.eigs = struct('nconv', numel(lambda), 'omega', lambda, 'modes', V, ...
                  'status', info.status, 'residual', info.residual, 'K', [], 'M', [], ...
                  'report', '');
end
