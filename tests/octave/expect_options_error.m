function expect_options_error(what, args, text)
% Calls torvak_s with args and two outputs and requires the error
% torvak_s:options with the message text (without the leading
% "torvak_s: ").
  try
    torvak_outputs(2, args{:});
  catch err
    if ~strcmp(err.identifier, 'torvak_s:options') || ~strcmp(err.message, ['torvak_s: ' text])
      error('%s: expected torvak_s:options "%s"\n  got %s "%s"', what, text, ...
            err.identifier, err.message);
    end
    return;
  end
  error('%s: no error raised, expected "%s"', what, text);
end
