% Real models of every element type against eig on full matrices that are
% assembled here from the element formulas, with the supported DOFs removed:
% frequencies to a relative 1e-7 and mode shapes equal up to their sign.

models = reference_models();
failed = {};
for i = 1:numel(models)
  m = models{i};
  try
    [nconv, omega, modes] = run_torvak(m.args{:});
    check_modes(m.name, nconv, omega, modes, m.K, m.M, m.kr, 1e-7, 1e-3);
    printf('%-36s omega = %s\n', m.name, mat2str(omega, 8));
  catch err
    failed{end + 1} = err.message;
    printf('FAILED %s\n', err.message);
  end
end
if ! isempty(failed)
  error('%d of %d models failed:\n%s', numel(failed), numel(models), strjoin(failed, "\n"));
end
