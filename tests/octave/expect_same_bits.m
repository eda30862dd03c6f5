function expect_same_bits(what, a, b, fields)
% Raises an error unless the structs a and b hold the same bits, sizes and
% classes in each of the given fields (default: nconv, omega, modes).  The
% values are compared as their bit patterns, so that -0 differs from 0 and
% a NaN from another NaN.
  if nargin < 4
    fields = {'nconv', 'omega', 'modes'};
  end
  for f = fields
    x = a.(f{1});  y = b.(f{1});
    if ! strcmp(class(x), class(y)) || ! isequal(size(x), size(y)) ...
       || ! isequal(typecast(double(x(:)), 'uint64'), typecast(double(y(:)), 'uint64'))
      error('%s: %s differs\n  %s\n  %s', what, f{1}, mat2str(x, 17), mat2str(y, 17));
    end
  end
end
