function expect_error(id, f, varargin)
% Calls f(varargin{:}) and requires that it raises an error with the
% identifier id.
  try
    f(varargin{:});
  catch err
    if ~strcmp(err.identifier, id)
      error('expected %s, got %s ("%s")', id, err.identifier, err.message);
    end
    return;
  end
  error('expected %s, but no error was raised', id);
end
