% Inputs of any numeric or logical class, sparse inputs and complex inputs
% whose imaginary part is all zero give exactly the bits of the call with the
% same values as full real doubles, in both calling forms. A complex input
% with an imaginary part that is not zero is refused as torvak_s:notNumeric,
% naming its place in either form.
1;

function yes = same_bits(a, b)
  yes = isequal(size(a), size(b)) && strcmp(class(a), class(b)) && ...
        isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end

% A braced plane truss on springs; every value is exact in single precision.
xy = [0 0; 1.5 0; 1.5 1.25; 0 1.25];
km = [1 2; 2 3; 3 4; 4 1; 1 3];
ep = [96; 80; 112; 88; 72];
kr = [1 1; 0 1; 0 0; 0 0];
mk = [0 0; 1.5 0.75; 1.25 1; 0.5 0.875];
sc = [0 0; 0 0; 4 0; 0 3];
base = {2, xy, km, ep, kr, mk, sc};
counts = {2, 2, 2, 1, 5, 4};   % ncoor ndof nenode nepar nelem nnode

% {what, argument number, value as the caller may pass it}; the numbers are
% those of the matrix form.
cases = {
  'int32 neig',             1, int32(2)
  'single neig',            1, single(2)
  'complex neig',           1, complex(2, 0)
  'complex xy',             2, complex(xy, zeros(size(xy)))
  'sparse xy',              2, sparse(xy)
  'single xy',              2, single(xy)
  'int32 km',               3, int32(km)
  'uint8 km',               3, uint8(km)
  'sparse km',              3, sparse(km)
  'complex km',             3, complex(km, 0)
  'single ep',              4, single(ep)
  'complex ep',             4, complex(ep, 0)
  'sparse ep',              4, sparse(ep)
  'logical kr',             5, logical(kr)
  'sparse logical kr',      5, sparse(logical(kr))
  'sparse kr',              5, sparse(kr)
  'int8 kr',                5, int8(kr)
  'complex kr',             5, complex(kr, -0)
  'sparse mk',              6, sparse(mk)
  'complex mk',             6, complex(mk, 0 * mk)
  'single complex mk',      6, complex(single(mk), 0)
  'single mk',              6, single(mk)
  'complex sc',             7, complex(sc, 0)
  'int16 sc',               7, int16(sc)
};

[n0, w0, x0] = run_torvak(base{:});
assert(n0, 2);
failed = {};
for i = 1:rows(cases)
  args = base;
  args{cases{i, 2}} = cases{i, 3};
  want = {n0, w0, x0};
  got = cell(1, 3);
  [got{:}] = run_torvak(args{:});
  % the same model in the form with the six counts
  cargs = [args(1), counts, args(2:end)];
  cgot = cell(1, 3);
  [cgot{:}] = run_torvak(cargs{:});
  if ! (all(cellfun(@same_bits, got, want)) && all(cellfun(@same_bits, cgot, want)))
    failed{end + 1} = cases{i, 1};
  end
end

% Counts of other classes, and every argument converted at once.
ccounts = {int32(2), single(2), complex(2, 0), true, int64(5), uint8(4)};
all_args = {int8(2), complex(xy, 0), int32(km), single(ep), sparse(logical(kr)), ...
            sparse(mk), complex(sc, 0)};
[a{1:3}] = run_torvak(all_args{1}, ccounts{:}, all_args{2:end});
if ! all(cellfun(@same_bits, a, {n0, w0, x0}))
  failed{end + 1} = 'counts of other classes, every argument converted';
end
[a{1:3}] = run_torvak(all_args{:});
if ! all(cellfun(@same_bits, a, {n0, w0, x0}))
  failed{end + 1} = 'every argument converted';
end

if ! isempty(failed)
  error('not the bits of the full real call: %s', strjoin(failed, ', '));
end

% An imaginary part that is not zero, in one value or all, NaN included:
% {what, argument number in the matrix form, value}
refused = {
  'neig',                   1, complex(2, 7)
  'xy',                     2, complex(xy, -xy)
  'km, one value',          3, km + [0 0; 0 0; 0 0; 0 0; 0 1i]
  'single ep',              4, complex(single(ep), 1)
  'kr, NaN',                5, complex(kr, NaN)
  'sparse mk',              6, sparse(complex(mk, mk))
  'sc',                     7, complex(sc, 1e-300)
};
for i = 1:rows(refused)
  k = refused{i, 2};
  args = base;
  args{k} = refused{i, 3};
  cargs = [args(1), counts, args(2:end)];
  for form = {{args, k}, {cargs, k + 6 * (k > 1)}}
    [a, number] = form{1}{:};
    text = sprintf('Eingabewert %d von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null).', number);
    try
      run_torvak(a{:});
      failed{end + 1} = [refused{i, 1} ': no error'];
    catch err
      if ! strcmp(err.identifier, 'torvak_s:notNumeric') || ! any(strcmp(err.message, {text, ['torvak_s: ' text]}))
        failed{end + 1} = sprintf('%s: %s "%s"', refused{i, 1}, err.identifier, err.message);
      end
    end
  end
end
% a complex count of the counts form
try
  run_torvak(2, 2, 2, 2, 1, complex(5, 1), 4, base{2:end});
  failed{end + 1} = 'complex nelem: no error';
catch err
  if ! strcmp(err.identifier, 'torvak_s:notNumeric')
    failed{end + 1} = ['complex nelem: ' err.identifier];
  end
end
if ! isempty(failed)
  error('complex inputs: %s', strjoin(failed, ', '));
end
printf('input classes: %d conversions give the bits of the full real call, %d complex inputs refused\n', ...
       rows(cases) + 2, 2 * rows(refused) + 1);
